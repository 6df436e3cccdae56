#pragma once

#include <span>
#include <vector>

#include "model/formulas/TypeExpression.h"

namespace molvex {

// The names a data function of an expression was called with, read as trimmed texts. The buffers
// stay with the expression object, so the calls of later runs reuse them instead of allocating.
class TExpressionNames {
public:
    // Reads args[first..]; empty texts are dropped when dropEmpty.
    void Read(std::span<const TExpressionValue> args, size_t first, bool dropEmpty);

    std::span<const TString> Names() const { return {FTexts.data(), FCount}; }
    size_t Count() const { return FCount; }
    bool Empty() const { return FCount == 0; }
    const TString& operator[](size_t index) const { return FTexts[index]; }

    // prefix followed by lead (left out when empty) and the names, joined by a tab, in a buffer
    // of its own.
    const TString& Key(TStringView prefix, TStringView lead = {});

private:
    std::vector<TString> FTexts;
    size_t FCount = 0;
    TString FKey;
};

}  // namespace molvex

#pragma once

#include "foundation/TypeFind.h"
#include "foundation/TypeString.h"

namespace molvex {

// The pattern of a listing's FIND parameter: "%" at the end means "starts with", at the start
// "ends with", at both ends or at neither "contains". A "%" anywhere else is an ordinary
// character. Both the pattern and the texts are compared upper-cased.
class TFind {
public:
    void SetFind(TStringView pattern);
    const TString& Find() const { return FFind; }
    TFindKind Kind() const { return FKind; }
    // Always true for fiNone; otherwise an empty text never matches. Texts are not trimmed.
    bool Check(TStringView text) const;

private:
    TString FFind;
    TFindKind FKind = TFindKind::fiNone;
};

}  // namespace molvex

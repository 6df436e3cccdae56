#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/TypeAttribute.h"
#include "foundation/TypeString.h"

namespace molvex {

// The texts of a named object: name, captions, caption texts and attributes. Objects that hold
// the same texts may share one block (every database's calendar items share theirs); a change
// copies a shared block first. Captions and caption texts are stored up to the last non-empty
// one, so an object with a name only stays small.
class TIdentifierTexts {
public:
    TIdentifierTexts() = default;
    TIdentifierTexts(const TIdentifierTexts& other)
        : Name(other.Name), Captions(other.Captions), CaptionTexts(other.CaptionTexts), Attributes(other.Attributes) {}
    TIdentifierTexts& operator=(const TIdentifierTexts&) = delete;

    TString Name;
    std::vector<TString> Captions;
    std::vector<TString> CaptionTexts;
    TAttributeArray Attributes;

private:
    friend class TIdentifierTextsRef;
    mutable std::atomic<int32_t> FReferences{0};
};

// A counted reference to a texts block; never empty (a default reference shares one empty block).
class TIdentifierTextsRef {
public:
    TIdentifierTextsRef();
    explicit TIdentifierTextsRef(TIdentifierTexts* texts);
    TIdentifierTextsRef(const TIdentifierTextsRef& other);
    TIdentifierTextsRef(TIdentifierTextsRef&& other) noexcept;
    TIdentifierTextsRef& operator=(TIdentifierTextsRef other) noexcept;
    ~TIdentifierTextsRef();

    const TIdentifierTexts& operator*() const { return *FTexts; }
    const TIdentifierTexts* operator->() const { return FTexts; }
    const TIdentifierTexts* Get() const { return FTexts; }
    // The block for writing, copied first when anyone else holds it.
    TIdentifierTexts& Mutable();

private:
    static TIdentifierTexts* EmptyTexts();
    void Release();
    TIdentifierTexts* FTexts;
};

}  // namespace molvex

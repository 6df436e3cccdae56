#include "command/IdentifierTexts.h"

#include <utility>

namespace molvex {

// The empty block is never counted and never deleted: every object starts with it, and a count
// of one block shared by all would be a locked instruction on the same memory for each object
// made and each one given its own texts.
TIdentifierTexts* TIdentifierTextsRef::EmptyTexts() {
    static TIdentifierTexts empty;
    return &empty;
}

TIdentifierTextsRef::TIdentifierTextsRef() : FTexts(EmptyTexts()) {}

// A block nobody holds yet is seen by no other thread: its first count needs no locked
// instruction.
TIdentifierTextsRef::TIdentifierTextsRef(TIdentifierTexts* texts) : FTexts(texts) {
    if (FTexts == EmptyTexts()) return;
    if (FTexts->FReferences.load(std::memory_order_relaxed) == 0)
        FTexts->FReferences.store(1, std::memory_order_relaxed);
    else
        FTexts->FReferences.fetch_add(1, std::memory_order_relaxed);
}

TIdentifierTextsRef::TIdentifierTextsRef(const TIdentifierTextsRef& other) : FTexts(other.FTexts) {
    if (FTexts != EmptyTexts()) FTexts->FReferences.fetch_add(1, std::memory_order_relaxed);
}

TIdentifierTextsRef::TIdentifierTextsRef(TIdentifierTextsRef&& other) noexcept : FTexts(other.FTexts) {
    other.FTexts = nullptr;
}

TIdentifierTextsRef& TIdentifierTextsRef::operator=(TIdentifierTextsRef other) noexcept {
    std::swap(FTexts, other.FTexts);
    return *this;
}

TIdentifierTextsRef::~TIdentifierTextsRef() { Release(); }

void TIdentifierTextsRef::Release() {
    if (FTexts && FTexts != EmptyTexts() && FTexts->FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete FTexts;
    FTexts = nullptr;
}

TIdentifierTexts& TIdentifierTextsRef::Mutable() {
    // A block held once is ours alone: no other thread can take a new reference to it.
    if (FTexts == EmptyTexts() || FTexts->FReferences.load(std::memory_order_acquire) != 1)
        *this = TIdentifierTextsRef(new TIdentifierTexts(*FTexts));
    return *FTexts;
}

}  // namespace molvex

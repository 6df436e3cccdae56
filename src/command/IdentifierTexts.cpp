#include "command/IdentifierTexts.h"

#include <utility>

namespace molvex {

// Counted once for the process itself, so its count never reaches zero and it is never deleted.
TIdentifierTexts* TIdentifierTextsRef::EmptyTexts() {
    static TIdentifierTexts empty;
    static const bool counted = (empty.FReferences.fetch_add(1, std::memory_order_relaxed), true);
    (void)counted;
    return &empty;
}

TIdentifierTextsRef::TIdentifierTextsRef() : TIdentifierTextsRef(EmptyTexts()) {}

TIdentifierTextsRef::TIdentifierTextsRef(TIdentifierTexts* texts) : FTexts(texts) {
    FTexts->FReferences.fetch_add(1, std::memory_order_relaxed);
}

TIdentifierTextsRef::TIdentifierTextsRef(const TIdentifierTextsRef& other) : FTexts(other.FTexts) {
    FTexts->FReferences.fetch_add(1, std::memory_order_relaxed);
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
    if (FTexts && FTexts->FReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FTexts;
    FTexts = nullptr;
}

TIdentifierTexts& TIdentifierTextsRef::Mutable() {
    // A block held once is ours alone: no other thread can take a new reference to it.
    if (FTexts->FReferences.load(std::memory_order_acquire) != 1)
        *this = TIdentifierTextsRef(new TIdentifierTexts(*FTexts));
    return *FTexts;
}

}  // namespace molvex

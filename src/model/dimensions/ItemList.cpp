#include "model/dimensions/ItemList.h"

#include "model/dimensions/Dimension.h"

namespace molvex {

TItemList::TItemList(TDimension* dimension, int32_t hashSize) : TIdentifierList(dimension, u"Item", hashSize) {}

TItemList::~TItemList() = default;

TDimension* TItemList::Dimension() const { return static_cast<TDimension*>(Parent()); }

TDatabase* TItemList::Database() const { return Dimension() ? Dimension()->Database() : nullptr; }

bool TItemList::FindItem(int32_t number, TItem*& item) const {
    item = static_cast<TItem*>(FindIdentifier(number));
    return item != nullptr;
}

TItem* TItemList::FindItem(int32_t number) const { return static_cast<TItem*>(FindIdentifier(number)); }

bool TItemList::FindItem(TStringView name, TItem*& item) const {
    item = static_cast<TItem*>(FindNameHashIdentifier(name));
    return item != nullptr;
}

TItem* TItemList::FindItem(TStringView name) const { return static_cast<TItem*>(FindNameHashIdentifier(name)); }

}  // namespace molvex

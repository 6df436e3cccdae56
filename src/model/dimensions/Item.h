#pragma once

#include <cstdint>
#include <vector>

#include "command/Identifier.h"

namespace molvex {

class TCommandAnswer;
class TModelDatabase;
class TDimension;

// One member of a dimension: number, name, ten captions and attributes.
class TItem : public TIdentifier {
public:
    explicit TItem(TDimension* dimension) : FDimension(dimension) {}

    TDimension* Dimension() const { return FDimension; }
    // nullptr for the process-wide default items.
    TModelDatabase* Database() const;
    // The zero-based place in a calendar dimension; -1 for every other item.
    int32_t Position() const { return FPosition; }
    void SetPosition(int32_t position) { FPosition = position; }
    // A date or time item with links to the other calendar dimensions.
    bool IsDateTime() const;

    // The item record as the whole answer: fields, one record, Records=1, "OK".
    void ShowItem(TCommandAnswer& answer) const;
    // The values of the item record: Item, Caption1 to Caption10, Attributes.
    void WriteRecord(TCommandAnswer& answer) const;

private:
    // First, where it fills the tail of the base: an item then takes 56 bytes rather than 64, and
    // a dimension holds millions of them.
    int32_t FPosition = -1;
    TDimension* FDimension;
};
using TItemArray = std::vector<TItem*>;
// What the order of the fields above is for, on 64-bit hosts.
static_assert(sizeof(void*) != 8 || sizeof(TItem) <= 56);

}  // namespace molvex

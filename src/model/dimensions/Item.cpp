/*
 * Tells an item's database and whether it is a date or time item, and writes the item as one
 * answer record.
 */
#include "model/dimensions/Item.h"

#include "command/CommandAnswer.h"
#include "foundation/UtilAttribute.h"
#include "model/dimensions/DateItem.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/TimeItem.h"

namespace molvex {

TModelDatabase* TItem::Database() const { return FDimension ? FDimension->Database() : nullptr; }

bool TItem::IsDateTime() const {
    // The class decides, not the dimension: day-of-week items are plain TItem objects and give
    // false.
    return dynamic_cast<const TDateItem*>(this) != nullptr || dynamic_cast<const TTimeItem*>(this) != nullptr;
}

void TItem::WriteRecord(TCommandAnswer& answer) const {
    answer.WriteString(Name());
    // All ten are written, so the attributes stay the twelfth value.
    for (size_t i = 0; i < 10; ++i) answer.WriteString(Caption(i));
    answer.WriteString(AttributeArrayToText(Attributes()));
}

void TItem::ShowItem(TCommandAnswer& answer) const {
    answer.Guarded(u"C05CEFFA-52F8-4DD6-B025-C0DA3841CCF7", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        WriteRecord(answer);
        answer.EndRecords(1);
    });
}

}  // namespace molvex

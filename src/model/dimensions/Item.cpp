#include "model/dimensions/Item.h"

#include "command/DataCommand.h"
#include "foundation/UtilAttribute.h"
#include "model/dimensions/DateItem.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/TimeItem.h"

namespace molvex {

TModelDatabase* TItem::Database() const { return FDimension ? FDimension->Database() : nullptr; }

bool TItem::IsDateTime() const {
    return dynamic_cast<const TDateItem*>(this) != nullptr || dynamic_cast<const TTimeItem*>(this) != nullptr;
}

void TItem::WriteRecord(TDataCommand& command) const {
    command.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) command.WriteString(Caption(i));
    command.WriteString(AttributeArrayToText(Attributes()));
}

void TItem::ShowItem(TDataCommand& command) const {
    command.Guarded(u"C05CEFFA-52F8-4DD6-B025-C0DA3841CCF7", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteRecord(command);
        command.EndRecords(1);
    });
}

}  // namespace molvex

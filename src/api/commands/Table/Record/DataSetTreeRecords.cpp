/*
 * Declares Set Tree Records, which is marked as deprecated in favor of Spread Records but is still
 * bound to a working handler, TTableRecords::SetTreeRecords.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& SetTreeRecordsDeclaration() {
    // The cpDeprecated property is added to the normal write access, so the mark does not change
    // the access that is asked for. The description names the replacement and must be kept in step
    // with that command's name.
    static const TCommandDeclaration declaration = CommandDeclaration(
        WriteAccess(kDatabaseCommandNeeded, {THttpCommandProperty::cpDeprecated}), u"Set Tree Records", u"Table/Record",
        u"D6F2B8C4-0E3A-4A71-B95D-2C8E4F1A7B39", u"Deprecated, use 'Spread Records'.",
        [] {
            using PP = THttpCommandParameterProperty;
            // Item fixes the dimensions outside the tree. With the dimensions Month, Products and
            // Region and a tree on Products, one item is needed for Month and one for Region.
            return std::vector<TParameterDeclaration>{
                RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                RecordSwitchParameter(u"Create", u"False", kRecordParameterCreate),
                RecordDateOffsetParameter(),
                RecordValueParameter(u"Distribution", kRecordParameterDistributionFilter),
                RecordValueParameter(u"Factor", kRecordParameterFactor),
                TableStringParameter(u"Item", {PP::ppUpper},
                                     u"Item of a dimension ([Dimension].[Item]). Every dimension in the table, "
                                     u"which is not the tree dimension, must be filtered with one item."),
                RecordValueParameter(u"Percent", kRecordParameterPercent),
                RecordSubtableParameter(),
                TableParameter(),
                RecordValueParameter(u"Target", kRecordParameterTarget),
                RecordValueParameter(u"Value", kRecordParameterValue)};
        }(),
        OnTable<TTableAccess::taWrite, &TTableRecords::SetTreeRecords>);
    return declaration;
}

}  // namespace molvex

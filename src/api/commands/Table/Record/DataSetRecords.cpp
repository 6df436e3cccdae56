/*
 * Declares Set Records, which writes many records in one command, each described by one Record
 * value.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& SetRecordsDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Set Records", u"Table/Record", u"6D0F3B84-A51E-4C29-87D6-3E9A2C1B5F08", u"Sets table records.",
        [] {
            // The order of the Record values carries meaning, because an item left out is taken
            // from the record before. If the first one sets Month to 2022-12 and Products to
            // Product1234, a second one that gives just another product is still written to
            // 2022-12. The first record has no predecessor and must name an item for each
            // dimension.
            return std::vector<TParameterDeclaration>{
                RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                RecordSwitchParameter(u"Adjust", u"True", kRecordParameterAdjust),
                RecordSwitchParameter(u"CreateItems", u"False", kRecordParameterCreateItems),
                RecordValueParameter(
                    u"Record",
                    u"Contains the dimension items and values of the record. The dimension items are identified "
                    u"with [Item] or [I], followed by the dimension and the item ([Item].[DimensionName]."
                    u"[ItemName]). An item must be specified for each dimension. If an item is not specified, the "
                    u"item from the previous record is used. The values (number and text fields) are identified "
                    u"with [Value], [Val] or [V], followed by the field and the value ([Value].[Field].[Value]), "
                    u"e.g. [Item].[Month].[2022-12],[Item].[Products].[Product1234],[Value].[Turnover].[1250.10],"
                    u"[Value].[Comment].[Adjusted in dec.]"),
                RecordSubtableParameter(),
                TableParameter()};
        }(),
        OnTable<TTableAccess::taWrite, &TTableRecords::SetRecords>);
    return declaration;
}

}  // namespace molvex

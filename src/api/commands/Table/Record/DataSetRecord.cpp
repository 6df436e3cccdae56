/*
 * Declares Set Record, which writes one record addressed by an item for each dimension of the
 * table.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& SetRecordDeclaration() {
    // The field list is left empty and cpDynamicFields is added to the write access, so the
    // declaration itself names no answer fields.
    static const TCommandDeclaration declaration = CommandDeclaration(
        WriteAccess(kDatabaseCommandNeeded, {THttpCommandProperty::cpDynamicFields}), u"Set Record", u"Table/Record",
        u"1C8E4A63-7F29-4B05-9D3A-E2B6F8C0D514", u"Sets a table record. An item must be specified for each dimension.",
        [] {
            using PP = THttpCommandParameterProperty;
            // Item can be repeated, and has to be: a table with three dimensions needs three Item
            // values, one for each. Subtable is built in place with ppBrackets and ppUnique and
            // does not come from RecordSubtableParameter.
            return std::vector<TParameterDeclaration>{
                RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                RecordSwitchParameter(u"Adjust", u"True", kRecordParameterAdjust),
                RecordSwitchParameter(u"CreateItems", u"False", kRecordParameterCreateItems),
                RecordDateOffsetParameter(),
                TableStringParameter(u"Item", {}, u"Dimension and item ([Dimension].[Item])."),
                TableStringParameter(u"Subtable", {PP::ppBrackets, PP::ppUnique}, kRecordParameterSubtable),
                TableParameter(),
                RecordValueParameter(u"Value", kRecordParameterValue)};
        }(),
        std::vector<TFieldDeclaration>{}, OnTable<TTableAccess::taWrite, &TTableRecords::SetRecord>);
    return declaration;
}

}  // namespace molvex

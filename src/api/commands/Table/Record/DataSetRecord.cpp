#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& SetRecordDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Set Record",
        .Group = u"Table/Record",
        .Id = u"1C8E4A63-7F29-4B05-9D3A-E2B6F8C0D514",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields},
        .Description = u"Sets a table record. An item must be specified for each dimension.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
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
        .RunDatabase = OnTable<TTableAccess::taWrite, &TTableRecords::SetRecord>,
    };
    return declaration;
}

}  // namespace molvex

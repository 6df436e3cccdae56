#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowRecordValuesDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Record Values",
        .Group = u"Table/Record",
        .Id = u"2B7E5F93-C1D4-4A86-9F0E-6D3B8A2C5E17",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters},
        .Description = u"Shows the values of a record. Every dimension must be filtered with one item.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = RecordQueryParameters(
                    {u"CalcDouble", u"CalcString", u"DateOffset", u"Field", u"Filter", u"Subtable", u"Table",
                     u"Tablecalculation", u"VisualGroup", u"VisualGroupInfos", u"VisualGroupText", u"VisualItem",
                     u"VisualItemColor", u"VisualItemId", u"VisualItemInput", u"VisualItemX", u"VisualItemY"});
                parameters[4].Properties = {THttpCommandParameterProperty::ppNeeded,
                                            THttpCommandParameterProperty::ppUpper};
                return parameters;
            }(),
        .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ShowRecordValues>,
    };
    return declaration;
}

}  // namespace molvex

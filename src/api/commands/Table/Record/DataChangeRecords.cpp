/*
 * Builds the declaration of the Change Records command once and hands out a reference to it. The
 * parameter list is put together step by step in a lambda, because the shared filters arrive as a
 * list of their own that has to land in the middle. When the command runs, OnTable leads it to
 * TTableRecords::ChangeRecords under taWriteDerivation access.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& ChangeRecordsDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Change Records", u"Table/Record", u"3F6A2D8B-91C4-4E57-A0B2-C8D5E1F73A46",
        u"Changes the dimension items of records.",
        [] {
            using PP = THttpCommandParameterProperty;
            // The number of parts in a Change value selects its meaning:
            // [Month].[2022-12].[2023-01] replaces one item by another, while [Month].[2023-01]
            // puts the new item in place of all items of Month.
            std::vector<TParameterDeclaration> parameters{
                RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                TableStringParameter(u"Change", {PP::ppNeeded, PP::ppUpper},
                                     u"A specified dimension item can be changed ([Dimension].[Old "
                                     u"Item].[New Item]) or all items of a dimension can be changed "
                                     u"([Dimension].[New Item])"),
                RecordDateOffsetParameter(), RecordValueParameter(u"Factor", kRecordParameterFactor)};
            // The filters are appended here so that they stand between Factor and Percent, which
            // keeps the list in the order of the names.
            for (const TParameterDeclaration& filter : RecordFilterParameters(true)) parameters.push_back(filter);
            parameters.push_back(RecordValueParameter(u"Percent", kRecordParameterPercent));
            parameters.push_back(RecordSubtableParameter());
            parameters.push_back(TableParameter());
            parameters.push_back(RecordValueParameter(u"Value", kRecordParameterValue));
            return parameters;
        }(),
        OnTable<TTableAccess::taWriteDerivation, &TTableRecords::ChangeRecords>);
    return declaration;
}

}  // namespace molvex

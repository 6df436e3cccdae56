#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

// The visual parameters of the request's calculated fields join with the visual scripts, as in
// Create Records.
const TCommandDeclaration& UpdateRecordsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Update Records",
        .Group = u"Table/Record",
        .Id = u"A05D8E2F-6B1C-4937-8E4A-D7C2F9B3E160",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Updates the values of number and text fields.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters{
                    RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                    RecordValueParameter(u"Copy", u"Copies a number or text field ([DestinationField].[SourceField])."),
                    RecordValueParameter(u"Distribution", kRecordParameterDistribution),
                    RecordValueParameter(u"Factor", kRecordParameterFactor)};
                for (const TParameterDeclaration& filter : RecordFilterParameters(true)) parameters.push_back(filter);
                parameters.push_back(RecordValueParameter(u"Percent", kRecordParameterPercent));
                parameters.push_back(RecordSubtableParameter());
                parameters.push_back(TableParameter());
                parameters.push_back(TableStringParameter(u"Tablecalculation",
                                                          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                                                          kRecordParameterTablecalculation));
                parameters.push_back(RecordValueParameter(u"Target", kRecordParameterTarget));
                parameters.push_back(RecordValueParameter(u"Value", kRecordParameterValue));
                return parameters;
            }(),
        .RunDatabase = OnTable<TTableAccess::taWrite, &TTableRecords::UpdateRecords>,
    };
    return declaration;
}

}  // namespace molvex

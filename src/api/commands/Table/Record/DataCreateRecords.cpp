#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

// The visual parameters of the request's calculated fields join with the visual scripts.
const TCommandDeclaration& CreateRecordsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Records",
        .Group = u"Table/Record",
        .Id = u"8B2E5C17-4AD0-4F93-B6E8-1D7C9A3F5E20",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Creates records of a table.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters{
                    RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                    RecordSwitchParameter(u"Check", u"False",
                                          u"if 'True' the records are not created. The number of records are "
                                          u"calculated and shown in the output. The default value is 'False'."),
                    RecordValueParameter(u"Distribution", kRecordParameterDistribution),
                    RecordValueParameter(u"Factor", kRecordParameterFactor)};
                for (const TParameterDeclaration& filter : RecordFilterParameters(false)) parameters.push_back(filter);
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
        .RunDatabase = OnTable<TTableAccess::taWriteDerivation, &TTableRecords::CreateRecords>,
    };
    return declaration;
}

}  // namespace molvex

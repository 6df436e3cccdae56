#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

// The visual parameters of the request's calculated fields join with the visual scripts, as in
// Create Records.
const TCommandDeclaration& SpreadRecordsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Spread Records",
        .Group = u"Table/Record",
        .Id = u"4C7E1A93-D2B6-4F58-9A0E-B3F6C8D1E572",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Changes or creates records.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters{
                    RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                    RecordSwitchParameter(u"Create", u"False", kRecordParameterCreate), RecordDateOffsetParameter(),
                    RecordValueParameter(u"Distribution", kRecordParameterDistributionFilter),
                    RecordValueParameter(u"Factor", kRecordParameterFactor)};
                for (const TParameterDeclaration& filter : RecordFilterParameters(false)) parameters.push_back(filter);
                parameters.push_back(RecordSwitchParameter(
                    u"NeedAllDimensions", u"True",
                    u"If 'True' all dimensions must be filtered. If 'False' and a dimension is not filtered and "
                    u"'Create' is 'True', all items of the dimension are used to create new records. The default "
                    u"value is 'True'."));
                parameters.push_back(RecordValueParameter(u"Percent", kRecordParameterPercent));
                parameters.push_back(RecordSubtableParameter());
                parameters.push_back(TableParameter());
                parameters.push_back(TableStringParameter(u"Tablecalculation",
                                                          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                                                          kRecordParameterTablecalculation));
                parameters.push_back(RecordValueParameter(u"Target", kRecordParameterTarget));
                parameters.push_back(RecordValueParameter(u"Value", u"Sets the text value of the variable."));
                return parameters;
            }(),
        .RunDatabase = OnTable<TTableAccess::taWrite, &TTableRecords::SpreadRecords>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& DeleteRecordsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Records",
        .Group = u"Table/Record",
        .Id = u"C41D7E92-6B35-4F08-9A1E-5D2B8C3F6A71",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes records of a table.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = RecordFilterParameters(true);
                parameters.push_back(RecordSubtableParameter());
                parameters.push_back(TableParameter());
                return parameters;
            }(),
        .RunDatabase = OnTable<TTableAccess::taWriteDerivation, &TTableRecords::DeleteRecords>,
    };
    return declaration;
}

}  // namespace molvex

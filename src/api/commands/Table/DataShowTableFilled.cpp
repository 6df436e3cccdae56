#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowTableFilledDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Table Filled",
        .Group = u"Table",
        .Id = u"C2E8A5D1-7B4F-4936-A0C9-3F6D1B8E4A75",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description =
            u"Shows how many of the table fields are filled, that is number fields that are not '0' and text fields "
            u"that are not empty.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = RecordFilterParameters(false);
                parameters.push_back(RecordSubtableParameter());
                parameters.push_back(TableLinesParameter(true));
                return parameters;
            }(),
        .Fields =
            {
                {u"Field", TFieldKind::fkString, {}, u"Name of the field."},
                {u"Cells", TFieldKind::fkInt64, {}, u"Total number of cells."},
                {u"Filled", TFieldKind::fkInt64, {}, u"Number of filled cells."},
                {u"Percent", TFieldKind::fkDouble, {}, u"Percentage of filled cells."},
            },
        .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ShowTableFilled>,
    };
    return declaration;
}

}  // namespace molvex

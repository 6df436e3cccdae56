/*
 * Declares the command that reports, field by field, how many cells hold a value. Filters and a
 * subtable can narrow the records counted. OnTable is given read access and
 * TTableQueries::ShowTableFilled as the operation.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowTableFilledDeclaration() {
    // The lambda is called on the spot, so the parameter list is put together once, while the
    // static is initialised.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Filled", u"Table", u"C2E8A5D1-7B4F-4936-A0C9-3F6D1B8E4A75",
        u"Shows how many of the table fields are filled, that is number fields that are not '0' and text fields "
        u"that are not empty.",
        [] {
            std::vector<TParameterDeclaration> parameters = RecordFilterParameters(false);
            parameters.push_back(RecordSubtableParameter());
            // Takes the table lines parameter, where Show Table Tree takes the plain table
            // parameter.
            parameters.push_back(TableLinesParameter(true));
            return parameters;
        }(),
        std::vector<TFieldDeclaration>{
            {u"Field", TFieldKind::fkString, {}, u"Name of the field."},
            {u"Cells", TFieldKind::fkInt64, {}, u"Total number of cells."},
            {u"Filled", TFieldKind::fkInt64, {}, u"Number of filled cells."},
            {u"Percent", TFieldKind::fkDouble, {}, u"Percentage of filled cells."},
        },
        OnTable<TTableAccess::taRead, &TTableQueries::ShowTableFilled>);
    return declaration;
}

}  // namespace molvex

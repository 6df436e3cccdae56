/*
 * Declares the command that shows one table and defines the record it answers with. TableFields
 * lists the columns: name, captions, sizes, links and the user's permission. Edit Table and Show
 * Tables pass the address of this declaration instead of a field list, so a column changed here
 * concerns them too.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

namespace {

// The table record, which every command of the group that answers with a table writes.
std::vector<TFieldDeclaration> TableFields() {
    using FK = TFieldKind;
    // Table comes first and the caption fields follow it directly, so AddCaptionFields has to run
    // before the remaining columns are inserted.
    std::vector<TFieldDeclaration> fields = {{u"Table", FK::fkString, {}, kTableFieldTable}};
    AddCaptionFields(fields);
    fields.insert(
        fields.end(),
        {
            {u"Records", FK::fkInt64, {}, u"Number of records of the table."},
            {u"Cells", FK::fkInt64, {}, u"Number of cells (records * number and text fields) of the table."},
            {u"Subtables", FK::fkInteger, {}, u"Number of subtables of the table."},
            {u"Tablecalculations", FK::fkInteger, {}, u"Number of tablecalculations of the table."},
            {u"Visual", FK::fkBoolean, {}, u"If 'True' the table has a visual script."},
            {u"Derivation", FK::fkBoolean, {}, u"If 'True' the table is linked with another table as a derivation."},
            {u"SourceLinks", FK::fkInteger, {}, u"Number of tables to which this table sends data."},
            {u"DestinationLinks", FK::fkInteger, {}, u"Number of tables from which this table gets data."},
            {u"Permission", FK::fkString, {}, u"Table permissions of the actual user."},
        });
    return fields;
}

}  // namespace

const TCommandDeclaration& ShowTableDeclaration() {
    // Must stay a single static object, since other declarations take its address.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Table", u"Table", u"DA93F114-9F0D-4AF4-9892-A50679E35E33", u"Shows a table.",
                        {TableParameter()}, TableFields(), RunShowTable);
    return declaration;
}

}  // namespace molvex

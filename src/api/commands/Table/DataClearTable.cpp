/*
 * Declares the command that deletes all records of a table. It differs from cleaning in the flag
 * for TableLinesParameter and in its run function.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ClearTableDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kRecordChange, u"Clear Table", u"Table", u"A8DBCBD5-2294-4E0D-8C6B-03BFFDB6742A",
                                u"Deletes all records of a table.", {TableLinesParameter(true)}, RunClearTable);
    return declaration;
}

}  // namespace molvex

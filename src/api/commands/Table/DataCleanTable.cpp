/*
 * Declares the command that removes empty records from a table. It takes its access from
 * kRecordChange, and the work is done by RunCleanTable.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CleanTableDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Clean Table", u"Table", u"ADBC9225-422B-4035-B89B-065658E90769",
        u"Deletes empty records, that is a record where number field is '0' and every text field is empty.",
        {TableLinesParameter(false)}, RunCleanTable);
    return declaration;
}

}  // namespace molvex

/*
 * Declares Delete Records, whose parameters come entirely from the shared record selection and
 * whose handler is TTableRecords::DeleteRecords under taWriteDerivation access.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& DeleteRecordsDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Delete Records", u"Table/Record", u"C41D7E92-6B35-4F08-9A1E-5D2B8C3F6A71",
        u"Deletes records of a table.", RecordSelectionParameters(),
        OnTable<TTableAccess::taWriteDerivation, &TTableRecords::DeleteRecords>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares Update Records, a write command run by TTableRecords::UpdateRecords, with the shared
 * value-change parameters including FilterField.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& UpdateRecordsDeclaration() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. Copy is merged between Add and Distribution.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordVisualChange, u"Update Records", u"Table/Record", u"A05D8E2F-6B1C-4937-8E4A-D7C2F9B3E160",
        u"Updates the values of number and text fields.",
        RecordValueChangeParameters(
            true, kRecordParameterDistribution, kRecordParameterValue,
            {RecordValueParameter(u"Copy", u"Copies a number or text field ([DestinationField].[SourceField]).")}),
        OnTable<TTableAccess::taWrite, &TTableRecords::UpdateRecords>);
    return declaration;
}

}  // namespace molvex

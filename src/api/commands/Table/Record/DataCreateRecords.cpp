/*
 * Declares Create Records on top of the parameters shared by commands that change values, and adds
 * the Check switch for a run that only counts.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& CreateRecordsDeclaration() {
    // The access mode is a template argument and does not depend on the parameters, so a run with
    // Check set to True needs the same taWriteDerivation access.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordVisualChange, u"Create Records", u"Table/Record", u"8B2E5C17-4AD0-4F93-B6E8-1D7C9A3F5E20",
        u"Creates records of a table.",
        RecordValueChangeParameters(
            false, kRecordParameterDistribution, kRecordParameterValue,
            {RecordSwitchParameter(u"Check", u"False",
                                   u"if 'True' the records are not created. The number of records are "
                                   u"calculated and shown in the output. The default value is 'False'.")}),
        OnTable<TTableAccess::taWriteDerivation, &TTableRecords::CreateRecords>);
    return declaration;
}

}  // namespace molvex

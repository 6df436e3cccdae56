/*
 * Declares Spread Records, a write command on a table that runs TTableRecords::SpreadRecords with
 * the shared value-change parameters, leaving out FilterField.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/write/TableRecords.h"

namespace molvex {

const TCommandDeclaration& SpreadRecordsDeclaration() {
    // Create, DateOffset and NeedAllDimensions must stay in name order, since the merge never
    // sorts them: the first two land between Add and Distribution, the last between FilterTree and
    // Percent.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordVisualChange, u"Spread Records", u"Table/Record", u"4C7E1A93-D2B6-4F58-9A0E-B3F6C8D1E572",
        u"Changes or creates records.",
        RecordValueChangeParameters(
            false, kRecordParameterDistributionFilter, u"Sets the text value of the variable.",
            {RecordSwitchParameter(u"Create", u"False", kRecordParameterCreate), RecordDateOffsetParameter(),
             RecordSwitchParameter(
                 u"NeedAllDimensions", u"True",
                 u"If 'True' all dimensions must be filtered. If 'False' and a dimension is not filtered and "
                 u"'Create' is 'True', all items of the dimension are used to create new records. The default "
                 u"value is 'True'.")}),
        OnTable<TTableAccess::taWrite, &TTableRecords::SpreadRecords>);
    return declaration;
}

}  // namespace molvex

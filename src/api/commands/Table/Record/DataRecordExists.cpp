/*
 * Declares Record Exists, a read command that answers with two fixed flags and not with the
 * columns of the table.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& RecordExistsDeclaration() {
    // The answer fields are known in advance and are declared here. Exists and Filled are separate
    // because a record can be present while its number fields are 0 and its text fields are empty,
    // which gives True for Exists and False for Filled.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Record Exists", u"Table/Record", u"94A3C6E8-2F1B-4B7D-8C05-E9D1A4F7B362", u"Checks if a table has a record.",
        [] {
            // Item has no ppUnique, so it can be given more than once.
            std::vector<TParameterDeclaration> parameters{
                RecordSwitchParameter(u"Adjust", u"True", kRecordParameterAdjust),
                RecordSwitchParameter(u"CreateItems", u"False", kRecordParameterCreateItems),
                RecordDateOffsetParameter(),
                TableStringParameter(u"Item", {}, u"Name of the dimension item ([Item])."),
                RecordSubtableParameter(),
                TableParameter()};
            return parameters;
        }(),
        std::vector<TFieldDeclaration>{
            {u"Exists", TFieldKind::fkBoolean, {}, u"If 'True' the record exists."},
            {u"Filled",
             TFieldKind::fkBoolean,
             {},
             u"If 'True' the record contains values, i.e. a number field is not '0' or a text field ist not "
             u"empty."},
        },
        OnTable<TTableAccess::taRead, &TTableQueries::RecordExists>);
    return declaration;
}

}  // namespace molvex

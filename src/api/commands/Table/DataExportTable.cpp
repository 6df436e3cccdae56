/*
 * Declares the command that writes a table to a text file on the server. ExportParameters
 * assembles the text format, record filter and range parameters once, when the declaration is
 * first asked for. A run then goes through OnTable, which is given TTableTextExport::ExportTable
 * as the operation to perform on the table.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/TableTextExport.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> ExportParameters() {
    using PP = THttpCommandParameterProperty;
    // Fetched first but inserted later, since the filters belong in the middle of the list.
    std::vector<TParameterDeclaration> filters = RecordFilterParameters(true);
    std::vector<TParameterDeclaration> parameters{
        SwitchParameter(u"Brackets", u"True", kTextParameterBrackets),
        TextCodingParameter(false),
        TextObsoleteParameter(u"DateFormat"),
        TextObsoleteParameter(u"DateSeparator"),
        TextDayFormatParameter(),
        TextDecimalSeparatorParameter(),
        TableStringParameter(u"Field", {PP::ppUpper},
                             u"Field to be exported (number or text). If no field is specified, all fields are "
                             u"exported."),
        TextFieldSeparatorParameter(),
        TextFileParameter(false)};
    // Placed after the File parameter and before Header. The names written out in this function
    // run alphabetically, so a new parameter should go in at its place.
    parameters.insert(parameters.end(), filters.begin(), filters.end());
    parameters.insert(
        parameters.end(),
        {SwitchParameter(u"Header", u"True", kTextParameterHeader),
         {u"MaxRecords",
          THttpCommandParameterKind::pkInt64,
          {PP::ppUnique},
          u"500000",
          nullptr,
          u"Maximum number of records to be exported. The default value is 500000."},
         SwitchParameter(u"Nulls", u"True",
                         u"If 'True' empty records (all fields numbers:string = 0 and all text fields:string = '') "
                         u"are exported. The default value is 'True'."),
         TextQuotedParameter(),
         TextSecondFormatParameter(),
         {u"StartRecord",
          THttpCommandParameterKind::pkInt64,
          {PP::ppUnique},
          u"0",
          nullptr,
          u"Record number where the export should start. The default value is '0', which means no start record. "
          u"This is useful when a large number of records should be exported in multiple parts."},
         RecordSubtableParameter(),
         TableParameter(),
         TextObsoleteParameter(u"TimeFormat"),
         TextObsoleteParameter(u"TimeSeparator")});
    return parameters;
}

}  // namespace

// The read right on the table is not asked for: the command is the administrator's.
const TCommandDeclaration& ExportTableDeclaration() {
    // Declared as a read although it produces a file, and without any answer fields. The
    // administrator requirement is the last argument; with taNone in the handler it is the only
    // access condition stated here, so dropping it would leave none.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Table", u"Table", u"5E0C7A41-93B2-4D6F-A8E1-2C4B9F7D3A50",
                        u"Exports a table to a text file. The text file is saved on the server.", ExportParameters(),
                        OnTable<TTableAccess::taNone, &TTableTextExport::ExportTable>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

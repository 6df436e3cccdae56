#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"
#include "model/subtables/SubtableExport.h"

namespace molvex {

namespace {

// Without MaxRecords every row is written, whatever the declared default says.
void RunExportSubtable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"8B8EEE37-A4E3-445E-B974-52B1C8F5E727", [&] {
        const TSubtable* subtable = CommandSubtable<TTableAccess::taRead>(database, command);
        if (!subtable) return;
        TSubtableExportOptions options;
        if (!ReadTextExportOptions(command, options)) return;
        TSubtableExport(*subtable, options).Export(command);
    });
}

std::vector<TParameterDeclaration> ExportParameters() {
    std::vector<TParameterDeclaration> parameters{
        TextFlagParameter(u"Attribute", u"True", kTextParameterAttributeExport),
        TextFlagParameter(u"Brackets", u"True", kTextParameterBrackets)};
    AddCaptionExportParameters(parameters);
    parameters.insert(parameters.end(),
                      {TextCodingParameter(false), TextFieldSeparatorParameter(), TextFileParameter(false),
                       TextFlagParameter(u"Header", u"True", kTextParameterHeader), TextMaxRecordsParameter(false),
                       TextQuotedParameter(), SubtableParameter(), TableParameter()});
    return parameters;
}

}  // namespace

const TCommandDeclaration& ExportSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Subtable", kSubtableGroup, u"7C86B838-7A1C-4D8A-A49E-100CC69A65D7",
                        u"Exports a subtable to a text file. The text file is saved on the server.", ExportParameters(),
                        RunExportSubtable, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

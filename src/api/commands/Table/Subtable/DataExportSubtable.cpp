/*
 * Exports one subtable to a text file for administrators. The run finds the subtable with read
 * access, fills the options from the request and hands both to TSubtableExport, which writes the
 * answer through the command.
 */
#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"
#include "model/subtables/SubtableExport.h"

namespace molvex {

namespace {

// Without MaxRecords every row is written, whatever the declared default says.
void RunExportSubtable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"8B8EEE37-A4E3-445E-B974-52B1C8F5E727", [&] {
        const TSubtable* subtable = CommandSubtable<TTableAccess::taRead>(database, command);
        // The refusal is already written when the pointer is null, so the run just ends.
        if (!subtable) return;
        TSubtableExportOptions options;
        // A false result ends the run before an export object exists.
        if (!ReadTextExportOptions(command, options)) return;
        TSubtableExport(*subtable, options).Export(command);
    });
}

std::vector<TParameterDeclaration> ExportParameters() {
    return SelectionExportParameters(std::nullopt, SubtableParameter(), TableParameter());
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

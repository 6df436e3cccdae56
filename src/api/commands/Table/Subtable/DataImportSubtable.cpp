#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"
#include "model/subtables/SubtableImport.h"

namespace molvex {

namespace {

// Besides the import right the command needs the write right on the table, and the write right on
// the dimensions whose items or sums it edits. Names are cleaned only when Adjust is given TRUE,
// whatever the declared default says.
void RunImportSubtable(TDatabase& database, TDataCommand& command) {
    command.Guarded(u"F5662A1D-F19D-4B8F-AB0F-4663E21F934D", [&] {
        TSubtable* subtable = CommandSubtable<TTableAccess::taWrite>(database, command);
        if (!subtable) return;
        TSubtableImportOptions options{.Adjust = false};
        ReadTextRowOptions(command, options);
        if (!ReadTextImportColumns(command, options)) return;
        TSubtableImport(*subtable, options).ImportFile(command);
    });
}

std::vector<TParameterDeclaration> ImportParameters() {
    return SelectionImportParameters(
        u"Column of the kind ([Column1]). The kind contains the type of the record. By default 'Sum' or 'Item'.",
        std::nullopt, SubtableParameter(), TableParameter());
}

}  // namespace

const TCommandDeclaration& ImportSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Subtable", kSubtableGroup, u"1DC1E04C-E4F5-4FCA-BD2D-71BB7CA1080B",
                         u"Imports a subtable from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportSubtable, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

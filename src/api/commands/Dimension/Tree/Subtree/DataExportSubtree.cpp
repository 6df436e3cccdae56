/*
 * Exports one subtree to a text file on the server. The run reads the options, resolves dimension,
 * tree and subtree with read access, and a temporary TSubtreeExport writes the entries.
 */
#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/SubtreeExport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

// Without MaxRecords every entry is written, whatever the declared default says.
void RunExportSubtree(TDatabase& database, TDataCommand& command) {
    TSubtreeExportOptions options;
    // Refused options end the run before the subtree is looked up.
    if (!ReadTextExportOptions(command, options)) return;
    if (TSubtree* subtree = CommandSubtree<TDimensionAccess::daRead>(database, command))
        TSubtreeExport(*subtree, options).Export(command);
}

std::vector<TParameterDeclaration> ExportParameters() {
    return SelectionExportParameters(DimensionParameter(), SubtreeParameter(), TreeParameter());
}

}  // namespace

const TCommandDeclaration& ExportSubtreeDeclaration() {
    // Besides read access the declaration passes kAdminCommandNeeded, which the show commands for
    // subtrees do not carry.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Subtree", kSubtreeGroup, u"77092936-68EE-4676-82EF-43BB358DE30F",
                        u"Exports a subtree to a text file. The text file is saved on the server.", ExportParameters(),
                        RunExportSubtree, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

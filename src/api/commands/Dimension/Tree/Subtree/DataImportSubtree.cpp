/*
 * Imports a subtree from a text file on the server. Row and column options are gathered in one
 * object, then the subtree is resolved with write access and a temporary TSubtreeImport loads the
 * file into it.
 */
#include "api/commands/Dimension/SelectionDeclarations.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunImportSubtree(TDatabase& database, TDataCommand& command) {
    TSubtreeImportOptions options;
    ReadTextRowOptions(command, options);
    if (!ReadTextImportColumns(command, options, true)) return;
    // The last argument is the fixed flag of CommandSubtree: a fixed subtree comes back as null
    // here, so no file is loaded into it. The export leaves the flag at false and accepts fixed
    // subtrees.
    if (TSubtree* subtree = CommandSubtree<TDimensionAccess::daWrite>(database, command, true))
        TSubtreeImport(*subtree, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    return SelectionImportParameters(
        u"Column of the kind ([Column1]). The kind contains the type of the record. By default 'Sum' or 'Item'. It is "
        u"also possible to specify the kind directly, without a column: [Sum] or [Item].",
        DimensionParameter(), SubtreeParameter(), TreeParameter());
}

}  // namespace

const TCommandDeclaration& ImportSubtreeDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Subtree", kSubtreeGroup, u"B1D4EF29-8C14-438E-B02F-524ACA80F15C",
                         u"Imports a subtree from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportSubtree, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

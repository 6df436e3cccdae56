/*
 * Imports a tree from a text file on the server. The run collects row options and column options
 * in one object, resolves the tree with write access and lets a temporary TTreeImport load the
 * file into it. Nothing is loaded unless both the options and the tree are accepted.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeImport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunImportTree(TDatabase& database, TDataCommand& command) {
    TTreeImportOptions options;
    // Both read calls fill the same options object, but only the second, for the columns, can end
    // the run here.
    ReadTextRowOptions(command, options);
    if (!ReadTextImportColumns(command, options, true)) return;
    // The tree is looked up after the options are accepted, so a wrong column setting is reported
    // without a tree being resolved for writing.
    if (TTree* tree = CommandObject<TDimensionAccess::daWrite, &TDimension::Trees>(database, command, true))
        TTreeImport(*tree, options).ImportFile(command);
}

std::vector<TParameterDeclaration> ImportParameters() {
    // Clear is on unless the command turns it off, so a plain import replaces the items and sums
    // of the tree. A caller who wants to keep them has to pass False.
    return SumRowImportParameters(
        {TextColumnParameter(u"Builder", u"Column of the builder function for sums ([Column1])."),
         TextColumnParameter(u"BuilderSort",
                             u"Column of the builder function sort order ([Column1]): Name, Caption1, Caption2, "
                             u"Caption3, Caption4, Caption5, Caption6, Caption7, Caption8, Caption9 or Caption10."),
         SwitchParameter(u"Clear", u"True",
                         u"If 'True' all items and sums of the tree are deleted before import. The default value is "
                         u"'True'."),
         TextColumnParameter(u"Kind",
                             u"Column of the kind ([Column1]). The kind contains the type of the record. By default "
                             u"'Sum' or 'Item'. It is also possible to specify the kind directly, without a column: "
                             u"[Sum] or [Item].",
                             true),
         TextColumnParameter(u"Kpi", u"Column of KPI function of sums ([Column1])."),
         TextColumnParameter(u"Parent",
                             u"Column of the parent ([Column1]). Usually the top level parent text is '<Top>'. It can "
                             u"be changed with the 'Top' column.",
                             true),
         TextTopParameter(), TreeParameter()});
}

}  // namespace

const TCommandDeclaration& ImportTreeDeclaration() {
    // kImportCommandNeeded is an extra demand on top of write access, which the edit commands for
    // trees do not declare.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Tree", u"Dimension/Tree", u"6601872D-BDB6-46FF-9A48-9C7D7C6BF5E6",
                         u"Imports a tree from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportTree, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

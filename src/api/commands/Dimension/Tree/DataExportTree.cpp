/*
 * Exports a tree to a text file on the server. The run fills an options object from the command,
 * looks up the tree with read access and hands both to a temporary TTreeExport, which exists only
 * for that one call.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeExport.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunExportTree(TDatabase& database, TDataCommand& command) {
    TTreeExportOptions options;
    // Options come before the lookup, so a command whose options are refused ends here and no tree
    // is resolved for it.
    if (!ReadTextExportOptions(command, options)) return;
    // A null tree skips the export, and this function adds nothing to the reply in that case.
    if (TTree* tree = CommandObject<TDimensionAccess::daRead, &TDimension::Trees>(database, command))
        TTreeExport(*tree, options).Export(command);
}

std::vector<TParameterDeclaration> ExportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // Only the parameters passed in here are chosen for trees; TextExportParameters builds the
    // full list around them. Top defaults to the literal text <Top>.
    return TextExportParameters(
        {SwitchParameter(u"Builder", u"True",
                         u"If 'True' the builder function for sums is exported. The default value is 'True'."),
         SwitchParameter(u"BuilderSort", u"True",
                         u"If 'True' the builder sort order for sums is exported. The default value is 'True'."),
         TextDecimalSeparatorParameter(),
         DimensionParameter(),
         TextFactorExportParameter(),
         SwitchParameter(u"Invisible", u"True", u"If 'True' invisible is exported. The default value is 'True'."),
         SwitchParameter(u"Kpi", u"True",
                         u"If 'True' the KPI function for sums is exported. The default value is 'True'."),
         {u"Top", PK::pkString, {PP::ppUnique}, u"<Top>", nullptr, kTextParameterTop},
         TreeParameter()});
}

}  // namespace

const TCommandDeclaration& ExportTreeDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Export Tree", u"Dimension/Tree", u"96284192-7F81-425C-BDEE-41B213E0399F",
        u"Exports a tree to a text file. The text file is saved on the server.", ExportParameters(), RunExportTree);
    return declaration;
}

}  // namespace molvex

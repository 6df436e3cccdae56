/*
 * Declares the command that loads a dimension from a text file on the server, for users with the
 * import right. The handler collects row settings and then column settings in one options object,
 * and the dimension list runs the import with it.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/TextDeclarations.h"
#include "database/Database.h"
#include "model/dimensions/DimensionImport.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunImportDimension(TDatabase& database, TDataCommand& command) {
    TDimensionImportOptions options;
    // Both readers fill the same options object. This one returns nothing to check, while the
    // column reader can stop the command before ImportDimension is reached, so no item is cleared
    // or created on bad columns.
    ReadTextRowOptions(command, options);
    if (!ReadTextImportColumns(command, options)) return;
    database.Dimensions().ImportDimension(options, command);
}

// Holds just the settings special to dimensions. EmptyItem has no default text, unlike the two
// switches.
std::vector<TParameterDeclaration> ImportParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return TextImportParameters(
        {SwitchParameter(u"Clear", u"False",
                         u"If 'True' all items of the dimension are cleared before import. The default value is "
                         u"'False'."),
         SwitchParameter(u"CreateItems", u"True",
                         u"If 'True' non existing items will be created. The default value is 'True'."),
         {u"EmptyItem",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique},
          nullptr,
          nullptr,
          u"If the name of an item is empty, the value is used for the name."}});
}

}  // namespace

const TCommandDeclaration& ImportDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Dimension", u"Dimension", u"91EB339D-383B-49FB-BEDE-578133EEBA02",
                         u"Imports a dimension from a text file. The text file is loaded from the server.",
                         ImportParameters(), RunImportDimension, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

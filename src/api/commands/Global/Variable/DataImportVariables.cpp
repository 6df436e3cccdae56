/*
 * Declares the command that loads variables from a text file on the server. It is declared with
 * kImportCommandNeeded, where the other writing commands of the group use kAdminCommandNeeded.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

namespace {

// The value column is read as written.
std::vector<TParameterDeclaration> ImportParameters() {
    using PP = THttpCommandParameterProperty;
    // Value and Variable name columns of the file, not contents. ReadImportFormat parses the
    // captions and the coding first, then Value, then Variable, so if both columns are wrong the
    // error reported is the one for Value.
    return TextFileImportParameters(
        {SwitchParameter(u"Clear", u"True",
                         u"If 'True' all variables are deleted before import. The default value is 'True'."),
         TextParameter(u"Value", THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr,
                       u"Column of the variable value ([Column1]). This is always a text value."),
         TextColumnParameter(u"Variable", u"Column of the variable ([Column1]).", true)});
}

}  // namespace

const TCommandDeclaration& ImportVariablesDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Variables", u"Global/Variable", u"A83F5D26-7C19-4E4B-92D0-6B1E8F4C3A57",
                         u"Imports the variables from a text file. The text file is loaded from the server.",
                         ImportParameters(), OnVariables<RunImportVariables>, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the command that writes the variables to a text file on the server. Its parameters are
 * the shared export set with a coding and the Value switch added, and RunExportVariables reads
 * them by name.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

namespace {

// The coding is declared with the choices of an import, Automatic among them.
std::vector<TParameterDeclaration> ExportParameters() {
    // RunExportVariables calls SetValue only when a Value line is given, so the default stated
    // here has to agree with the exporter's own.
    return TextFileExportParameters(
        {TextCodingParameter(true),
         SwitchParameter(u"Value", u"True",
                         u"If 'True' the variable value is exported. The default value is 'True'.")});
}

}  // namespace

const TCommandDeclaration& ExportVariablesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Export Variables", u"Global/Variable", u"5E2A9C71-3D84-4B6F-A0E5-C19F7B3D2A86",
                        u"Exports the variables to a text file. The text file is saved on the server.",
                        ExportParameters(), OnVariables<RunExportVariables>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the administrators' command that sets who may read and write a file, with the work left
 * to RunSetFilePermission.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Permission/FilePermissionRuns.h"

namespace molvex {

const TCommandDeclaration& SetFilePermissionDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // Role and User carry neither ppNeeded nor ppUnique, so either may be missing or repeated;
    // ppUpper lets the names match in any case.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set File Permission", u"Permission", u"B9D9C90E-CC26-4B8C-B56C-5C4D8703FFB4",
                         u"Sets the read and write permissions of a file.",
                         {FileParameter(),
                          {u"Role", PK::pkString, {PP::ppUpper}, nullptr, nullptr, u"Name of the role ([Role])."},
                          {u"User", PK::pkString, {PP::ppUpper}, nullptr, nullptr, u"Name of the user ([User])."}},
                         RunSetFilePermission, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

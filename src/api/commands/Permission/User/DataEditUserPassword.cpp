/*
 * Declares the command that sets the password of a named user. It has no parameter for the old
 * password, unlike "Edit Password", which changes that of the connected user.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& EditUserPasswordDeclaration() {
    using PP = THttpCommandParameterProperty;
    // No show declaration is passed here, so unlike the create and edit of a user it declares no
    // record.
    static const TCommandDeclaration declaration =
        CommandDeclaration(SystemWriteAccess(), u"Edit User Password", u"Permission/User",
                           u"7FF6A358-3725-4D97-9150-900518B7CD05", u"Edits a user password.",
                           {{u"Password",
                             THttpCommandParameterKind::pkString,
                             {PP::ppNeeded, PP::ppUnique},
                             nullptr,
                             nullptr,
                             kUserParameterPassword},
                            UserParameter()},
                           RunEditUserPassword);
    return declaration;
}

}  // namespace molvex

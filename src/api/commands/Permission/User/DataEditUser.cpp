#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

// A flag left out keeps the user's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditUserDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Edit User", u"Permission/User", u"FB249546-2D2A-4088-975C-AFDE97B9741F",
        u"Edits a user.", UserParameters(true), &ShowUserDeclaration(), RunEditUser);
    return declaration;
}

}  // namespace molvex

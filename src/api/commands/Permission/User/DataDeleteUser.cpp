#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

// User is neither unique nor bracketed: each line is a comma-separated list of names.
const TCommandDeclaration& DeleteUserDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Delete User", u"Permission/User", u"E976944F-3FFB-4DF3-B0A3-AD5BE5D1CB89",
        u"Deletes one or multiple users.", {HolderParameter(kUserHolder)}, RunDeleteUser);
    return declaration;
}

}  // namespace molvex

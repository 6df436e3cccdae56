/*
 * Declares the command that creates a user, taking the create form of UserParameters and answering
 * with the fields of ShowUserDeclaration; RunCreateUser does the work.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& CreateUserDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Create User", u"Permission/User", u"74F7E04F-1934-4346-AB14-96C7CCE0DD38",
        u"Creates a user.", UserParameters(false), &ShowUserDeclaration(), RunCreateUser);
    return declaration;
}

}  // namespace molvex

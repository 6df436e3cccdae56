/*
 * Declares the command that copies a user. Unlike the copy of a role it also takes a password, and
 * it answers with the record of ShowUserDeclaration.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

const TCommandDeclaration& CopyUserDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Copy User", u"Permission/User", u"2EDE25DB-BE03-4F7C-B511-32D29C53AB58",
        u"Copies a user.", {CopyParameter(), PasswordParameter(), UserParameter()}, &ShowUserDeclaration(),
        RunCopyUser);
    return declaration;
}

}  // namespace molvex

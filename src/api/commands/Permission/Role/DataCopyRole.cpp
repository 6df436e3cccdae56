/*
 * Declares the command that copies a role: RunCopyRole does the work, and the answer takes its
 * fields from ShowRoleDeclaration.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

const TCommandDeclaration& CopyRoleDeclaration() {
    // Built once, on the first call; later calls return the same object.
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Copy Role", u"Permission/Role", u"478D3D6A-DF9D-4E6E-9ECE-119B1E91FC81",
        u"Copies a role.", {CopyParameter(), RoleParameter()}, &ShowRoleDeclaration(), RunCopyRole);
    return declaration;
}

}  // namespace molvex

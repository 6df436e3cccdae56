/*
 * Declares the command that shows one role, and with it the role record that the create, edit,
 * copy and list commands reuse by pointing here.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

const TCommandDeclaration& ShowRoleDeclaration() {
    using FK = TFieldKind;
    // Being static, it keeps one address until the program ends, which those pointers rely on.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Role", u"Permission/Role", u"3A193960-A58B-4A40-9D6A-7A57E14C03F8", u"Shows a role.", {RoleParameter()},
        {{u"Role", FK::fkString, {}, u"Name of the role."},
         {u"Admin", FK::fkBoolean, {}, u"If 'True' the role has admin permissions."},
         {u"Designer", FK::fkBoolean, {}, u"If 'True' the role has designer permissions."},
         {u"Import", FK::fkBoolean, {}, u"If 'True' the role has import permissions."},
         {u"Worksheet", FK::fkString, {}, u"Start worksheet of the role."}},
        RunShowRole, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

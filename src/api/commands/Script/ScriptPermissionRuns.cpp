#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Script/ScriptCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TScriptList;

// Every Script line counts, each a comma list of names.
TParameterDeclaration ScriptsParameter() { return ScriptParameter({PP::ppNeeded, PP::ppUpper}); }

// A script's language stands before its permission.
const TObjectPermissionRecord& Record() {
    static const TObjectPermissionRecord record{
        u"Script", kScriptFieldScript, {{u"Language", TFieldKind::fkString, {}, kScriptFieldLanguage}}};
    return record;
}

}  // namespace

const TCommandDeclaration& SetScriptRolePermissionDeclaration() {
    static const TObjectPermissionCommand command{
        u"Set Script Role Permission", u"7F2C9A4E-1B86-4D3F-A5E7-C9D0B2F84A16",
        u"Sets the script permissions for a role.", u"Script permissions of the role: [None] or [Run]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, {PermissionParameter(command.Permission), HolderParameter(kRoleHolder), ScriptsParameter()},
        RunScriptOperation<&L::SetRolePermission>);
    return declaration;
}

const TCommandDeclaration& SetScriptUserPermissionDeclaration() {
    static const TObjectPermissionCommand command{
        u"Set Script User Permission", u"2B6E8D1C-9A53-4F7E-8C2B-E4A7F0D93C58",
        u"Sets the script permissions for a user.", u"Script permissions of the user: [None] or [Run]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, {PermissionParameter(command.Permission), ScriptsParameter(), HolderParameter(kUserHolder)},
        RunScriptOperation<&L::SetUserPermission>);
    return declaration;
}

const TCommandDeclaration& ShowScriptRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowObjectPermissionsDeclaration(
        {u"Show Script Role Permissions", u"C9A3F6E2-5D18-4B7C-9F0A-3E8D2B6C1A47",
         u"Shows the script permissions of a role.", u"Script permissions of the role."},
        Record(), kRoleHolder, RunScriptOperation<&L::ShowRolePermissions>);
    return declaration;
}

const TCommandDeclaration& ShowScriptUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowObjectPermissionsDeclaration(
        {u"Show Script User Permissions", u"5E1B7A9D-3C64-4F2E-B8A6-D0F9C3E72B15",
         u"Shows the script permissions of a user.", u"Script permissions of the user."},
        Record(), kUserHolder, RunScriptOperation<&L::ShowUserPermissions>);
    return declaration;
}

}  // namespace molvex

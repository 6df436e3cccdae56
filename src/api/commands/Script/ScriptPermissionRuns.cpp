#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Script/ScriptCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TScriptList;

constexpr char16_t kScriptPermissionGroup[] = u"Permission";

// Every Script line counts, each a comma list of names.
TParameterDeclaration ScriptsParameter() { return ScriptParameter({PP::ppNeeded, PP::ppUpper}); }

std::vector<TFieldDeclaration> ScriptPermissionFields(const THolderDeclaration& holder, const char16_t* permission) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields{{holder.Name, FK::fkString, {}, holder.FieldDescription},
                                          {u"Script", FK::fkString, {}, kScriptFieldScript}};
    AddCaptionFields(fields);
    fields.push_back({u"Language", FK::fkString, {}, kScriptFieldLanguage});
    fields.push_back({u"Permission", FK::fkString, {}, permission});
    return fields;
}

}  // namespace

const TCommandDeclaration& SetScriptRolePermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Script Role Permission", kScriptPermissionGroup, u"7F2C9A4E-1B86-4D3F-A5E7-C9D0B2F84A16",
                         u"Sets the script permissions for a role.",
                         {PermissionParameter(u"Script permissions of the role: [None] or [Run]."),
                          HolderParameter(kRoleHolder), ScriptsParameter()},
                         RunScriptOperation<&L::SetScriptRolePermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& SetScriptUserPermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Script User Permission", kScriptPermissionGroup, u"2B6E8D1C-9A53-4F7E-8C2B-E4A7F0D93C58",
                         u"Sets the script permissions for a user.",
                         {PermissionParameter(u"Script permissions of the user: [None] or [Run]."), ScriptsParameter(),
                          HolderParameter(kUserHolder)},
                         RunScriptOperation<&L::SetScriptUserPermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowScriptRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Script Role Permissions", kScriptPermissionGroup, u"C9A3F6E2-5D18-4B7C-9F0A-3E8D2B6C1A47",
                        u"Shows the script permissions of a role.", {HolderParameter(kRoleHolder)},
                        ScriptPermissionFields(kRoleHolder, u"Script permissions of the role."),
                        RunScriptOperation<&L::ShowScriptRolePermissions>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowScriptUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Script User Permissions", kScriptPermissionGroup, u"5E1B7A9D-3C64-4F2E-B8A6-D0F9C3E72B15",
                        u"Shows the script permissions of a user.", {HolderParameter(kUserHolder)},
                        ScriptPermissionFields(kUserHolder, u"Script permissions of the user."),
                        RunScriptOperation<&L::ShowScriptUserPermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

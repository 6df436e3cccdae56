#include "api/commands/Global/Text/TextCommands.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TTextList;

constexpr char16_t kPermissionGroup[] = u"Permission";

// Every Text line counts, each a comma list of names.
TParameterDeclaration TextsParameter() { return TextParameter({PP::ppNeeded, PP::ppUpper}); }

std::vector<TFieldDeclaration> Fields(const THolderDeclaration& holder, const char16_t* permission) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields{{holder.Name, FK::fkString, {}, holder.FieldDescription},
                                          {u"Text", FK::fkString, {}, u"Name of the text."}};
    AddCaptionFields(fields);
    fields.push_back({u"Permission", FK::fkString, {}, permission});
    return fields;
}

}  // namespace

const TCommandDeclaration& SetTextRolePermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Text Role Permission", kPermissionGroup, u"E45945EB-5EB3-4357-9A50-03F9689378F7",
                         u"Sets the text permissions for a role.",
                         {PermissionParameter(u"Text permissions of the role: [None], [Read] or [Write]."),
                          HolderParameter(kRoleHolder), TextsParameter()},
                         RunTextOperation<&L::SetTextRolePermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& SetTextUserPermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Text User Permission", kPermissionGroup, u"C8667FF5-FDB8-48E2-9326-1BF9EB7B3E49",
                         u"Sets the text permissions for a user.",
                         {PermissionParameter(u"Text permissions of the user: [None], [Read] or [Write]."),
                          TextsParameter(), HolderParameter(kUserHolder)},
                         RunTextOperation<&L::SetTextUserPermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowTextRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Text Role Permissions", kPermissionGroup, u"A32CA51E-97E8-4B2D-9AB0-6459FA00A2F0",
                        u"Shows the text permissions of a role.", {HolderParameter(kRoleHolder)},
                        Fields(kRoleHolder, u"Text permissions of the role."),
                        RunTextOperation<&L::ShowTextRolePermissions>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowTextUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Text User Permissions", kPermissionGroup, u"C379F955-08E9-4536-9CD4-D94C442DF6C9",
                        u"Shows the text permissions of a user.", {HolderParameter(kUserHolder)},
                        Fields(kUserHolder, u"Text permissions of the user."),
                        RunTextOperation<&L::ShowTextUserPermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Global/Text/TextCommands.h"
#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TTextList;

// Every Text line counts, each a comma list of names.
TParameterDeclaration TextsParameter() { return TextParameter({PP::ppNeeded, PP::ppUpper}); }

const TObjectPermissionRecord& Record() {
    static const TObjectPermissionRecord record{u"Text", u"Name of the text."};
    return record;
}

}  // namespace

const TCommandDeclaration& SetTextRolePermissionDeclaration() {
    static const TObjectPermissionCommand command{u"Set Text Role Permission", u"E45945EB-5EB3-4357-9A50-03F9689378F7",
                                                  u"Sets the text permissions for a role.",
                                                  u"Text permissions of the role: [None], [Read] or [Write]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, {PermissionParameter(command.Permission), HolderParameter(kRoleHolder), TextsParameter()},
        RunTextOperation<&L::SetRolePermission>);
    return declaration;
}

const TCommandDeclaration& SetTextUserPermissionDeclaration() {
    static const TObjectPermissionCommand command{u"Set Text User Permission", u"C8667FF5-FDB8-48E2-9326-1BF9EB7B3E49",
                                                  u"Sets the text permissions for a user.",
                                                  u"Text permissions of the user: [None], [Read] or [Write]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, {PermissionParameter(command.Permission), TextsParameter(), HolderParameter(kUserHolder)},
        RunTextOperation<&L::SetUserPermission>);
    return declaration;
}

const TCommandDeclaration& ShowTextRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ShowObjectPermissionsDeclaration({u"Show Text Role Permissions", u"A32CA51E-97E8-4B2D-9AB0-6459FA00A2F0",
                                          u"Shows the text permissions of a role.", u"Text permissions of the role."},
                                         Record(), kRoleHolder, RunTextOperation<&L::ShowRolePermissions>);
    return declaration;
}

const TCommandDeclaration& ShowTextUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration =
        ShowObjectPermissionsDeclaration({u"Show Text User Permissions", u"C379F955-08E9-4536-9CD4-D94C442DF6C9",
                                          u"Shows the text permissions of a user.", u"Text permissions of the user."},
                                         Record(), kUserHolder, RunTextOperation<&L::ShowUserPermissions>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the four commands that set and show the permissions of roles and users on texts. One
 * shared builder receives the Text parameter, the four runs and the four wordings, and the
 * accessors at the end hand out references into its single result. A change to the shared part
 * therefore reaches all four commands.
 */
#include "api/commands/Global/Text/TextCommands.h"
#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TTextList;

// Built on the first call of one of the four accessors and kept until the program ends, so the
// references they return stay valid. The runs and the wordings stand in the same order: set role,
// set user, show role, show user. Both are brace lists filled by position, so an entry moved in
// one list has to move in the other.
const TObjectPermissionDeclarations& Declarations() {
    static const TObjectPermissionDeclarations declarations = ObjectPermissionDeclarations(
        // Every Text line counts, each a comma list of names.
        {{u"Text", u"Name of the text."},
         TextParameter({PP::ppNeeded, PP::ppUpper}),
         RunTextOperation<&L::SetRolePermission>,
         RunTextOperation<&L::SetUserPermission>,
         RunTextOperation<&L::ShowRolePermissions>,
         RunTextOperation<&L::ShowUserPermissions>},
        {{u"Set Text Role Permission", u"E45945EB-5EB3-4357-9A50-03F9689378F7",
          u"Sets the text permissions for a role.", u"Text permissions of the role: [None], [Read] or [Write]."},
         {u"Set Text User Permission", u"C8667FF5-FDB8-48E2-9326-1BF9EB7B3E49",
          u"Sets the text permissions for a user.", u"Text permissions of the user: [None], [Read] or [Write]."},
         {u"Show Text Role Permissions", u"A32CA51E-97E8-4B2D-9AB0-6459FA00A2F0",
          u"Shows the text permissions of a role.", u"Text permissions of the role."},
         {u"Show Text User Permissions", u"C379F955-08E9-4536-9CD4-D94C442DF6C9",
          u"Shows the text permissions of a user.", u"Text permissions of the user."}});
    return declarations;
}

}  // namespace

const TCommandDeclaration& SetTextRolePermissionDeclaration() { return Declarations().SetRole; }
const TCommandDeclaration& SetTextUserPermissionDeclaration() { return Declarations().SetUser; }
const TCommandDeclaration& ShowTextRolePermissionsDeclaration() { return Declarations().ShowRole; }
const TCommandDeclaration& ShowTextUserPermissionsDeclaration() { return Declarations().ShowUser; }

}  // namespace molvex

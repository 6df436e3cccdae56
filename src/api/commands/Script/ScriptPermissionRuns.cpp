/*
 * Declares the four commands that set and show script permissions for roles and for users. All
 * four come out of one call that gets the script-specific parts once: the key field, the script
 * parameter and the operations of the script list. The public functions at the end each hand out
 * one member of that shared result.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Script/ScriptCommands.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TScriptList;

// The first group lists its operations in the order set role, set user, show role, show user, and
// the second lists names, IDs and texts in the same order. Both must stay in step, or a command
// would run the operation of another.
const TObjectPermissionDeclarations& Declarations() {
    static const TObjectPermissionDeclarations declarations = ObjectPermissionDeclarations(
        // A script's language stands before its permission; every Script line counts, each a comma
        // list of names.
        {{u"Script", kScriptFieldScript, {{u"Language", TFieldKind::fkString, {}, kScriptFieldLanguage}}},
         ScriptParameter({PP::ppNeeded, PP::ppUpper}),
         RunScriptOperation<&L::SetRolePermission>,
         RunScriptOperation<&L::SetUserPermission>,
         RunScriptOperation<&L::ShowRolePermissions>,
         RunScriptOperation<&L::ShowUserPermissions>},
        {{u"Set Script Role Permission", u"7F2C9A4E-1B86-4D3F-A5E7-C9D0B2F84A16",
          u"Sets the script permissions for a role.", u"Script permissions of the role: [None] or [Run]."},
         {u"Set Script User Permission", u"2B6E8D1C-9A53-4F7E-8C2B-E4A7F0D93C58",
          u"Sets the script permissions for a user.", u"Script permissions of the user: [None] or [Run]."},
         {u"Show Script Role Permissions", u"C9A3F6E2-5D18-4B7C-9F0A-3E8D2B6C1A47",
          u"Shows the script permissions of a role.", u"Script permissions of the role."},
         {u"Show Script User Permissions", u"5E1B7A9D-3C64-4F2E-B8A6-D0F9C3E72B15",
          u"Shows the script permissions of a user.", u"Script permissions of the user."}});
    return declarations;
}

}  // namespace

// The four references point into the one static object, so they stay valid until the process ends,
// and whichever is asked for first builds all four.
const TCommandDeclaration& SetScriptRolePermissionDeclaration() { return Declarations().SetRole; }
const TCommandDeclaration& SetScriptUserPermissionDeclaration() { return Declarations().SetUser; }
const TCommandDeclaration& ShowScriptRolePermissionsDeclaration() { return Declarations().ShowRole; }
const TCommandDeclaration& ShowScriptUserPermissionsDeclaration() { return Declarations().ShowUser; }

}  // namespace molvex

/*
 * Declares the four commands that set and show calculation permissions for roles and users. One
 * shared builder makes all four from two lists: what they have in common, with the operations of
 * the calculation list, and the texts of the single commands. The set is built on the first call
 * of any accessor, and the accessors hand out references into it.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TCalculationList;

// The role's show spells its parameter in capitals; names match ignoring case, so callers send it
// like any other.
TParameterDeclaration RoleInCapitalsParameter() {
    // Takes the common role parameter and changes the name alone, so its other settings stay equal
    // to those of the other role commands.
    TParameterDeclaration role = HolderParameter(kRoleHolder);
    role.Name = u"ROLE";
    return role;
}

const TObjectPermissionDeclarations& Declarations() {
    // Both lists are positional and run in the same order: set role, set user, show role, show
    // user. Swapping entries in just one of them would join a command's name and id to another
    // command's operation.
    static const TObjectPermissionDeclarations declarations = ObjectPermissionDeclarations(
        {{u"Calculation", u"Name of the calculation."},
         TableStringParameter(u"Calculation", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterCalculation),
         RunCalculationOperation<&L::SetRolePermission>,
         RunCalculationOperation<&L::SetUserPermission>,
         RunCalculationOperation<&L::ShowRolePermissions>,
         RunCalculationOperation<&L::ShowUserPermissions>,
         RoleInCapitalsParameter()},
        {{u"Set Calculation Role Permission", u"A6435B96-58ED-4A0C-B976-ACA70F048D85",
          u"Sets the calculation permissions for a role.", u"Calculation permissions of the role: [None] or [Run]."},
         {u"Set Calculation User Permission", u"3394C29B-C2DE-4676-AAA3-DD6A4CBBC308",
          u"Sets the calculation permissions for a user.", u"Calculation permissions of the user: [None] or [Run]."},
         {u"Show Calculation Role Permissions", u"13398A81-13C6-4C7B-9DD2-E76D4114C4BD",
          u"Shows the calculation permissions of a role.", u"Calculation permissions of the role."},
         {u"Show Calculation User Permissions", u"6B553A86-57AC-4536-A954-28D9655307CA",
          u"Shows the calculation permissions of a user.", u"Calculation permissions of the user."}});
    return declarations;
}

}  // namespace

// The reference points into the static set, so it stays valid after the call and is the same
// object on every call.
const TCommandDeclaration& SetCalculationRolePermissionDeclaration() { return Declarations().SetRole; }
const TCommandDeclaration& SetCalculationUserPermissionDeclaration() { return Declarations().SetUser; }
const TCommandDeclaration& ShowCalculationRolePermissionsDeclaration() { return Declarations().ShowRole; }
const TCommandDeclaration& ShowCalculationUserPermissionsDeclaration() { return Declarations().ShowUser; }

}  // namespace molvex

#include "api/commands/Permission/ObjectPermissionDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using L = TCalculationList;

// The calculations first, then the permission and the roles or users given it.
std::vector<TParameterDeclaration> SetParameters(const THolderDeclaration& holder, const char16_t* permission) {
    return {TableStringParameter(u"Calculation", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterCalculation),
            PermissionParameter(permission), HolderParameter(holder)};
}

const TObjectPermissionRecord& Record() {
    static const TObjectPermissionRecord record{u"Calculation", u"Name of the calculation."};
    return record;
}

// This one command spells its parameter in capitals; names match ignoring case, so callers send
// it like any other.
TParameterDeclaration RoleInCapitalsParameter() {
    TParameterDeclaration role = HolderParameter(kRoleHolder);
    role.Name = u"ROLE";
    return role;
}

}  // namespace

const TCommandDeclaration& SetCalculationRolePermissionDeclaration() {
    static const TObjectPermissionCommand command{
        u"Set Calculation Role Permission", u"A6435B96-58ED-4A0C-B976-ACA70F048D85",
        u"Sets the calculation permissions for a role.", u"Calculation permissions of the role: [None] or [Run]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, SetParameters(kRoleHolder, command.Permission), RunCalculationOperation<&L::SetRolePermission>);
    return declaration;
}

const TCommandDeclaration& SetCalculationUserPermissionDeclaration() {
    static const TObjectPermissionCommand command{
        u"Set Calculation User Permission", u"3394C29B-C2DE-4676-AAA3-DD6A4CBBC308",
        u"Sets the calculation permissions for a user.", u"Calculation permissions of the user: [None] or [Run]."};
    static const TCommandDeclaration declaration = SetObjectPermissionDeclaration(
        command, SetParameters(kUserHolder, command.Permission), RunCalculationOperation<&L::SetUserPermission>);
    return declaration;
}

const TCommandDeclaration& ShowCalculationRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowObjectPermissionsDeclaration(
        {u"Show Calculation Role Permissions", u"13398A81-13C6-4C7B-9DD2-E76D4114C4BD",
         u"Shows the calculation permissions of a role.", u"Calculation permissions of the role."},
        Record(), kRoleHolder, RoleInCapitalsParameter(), RunCalculationOperation<&L::ShowRolePermissions>);
    return declaration;
}

const TCommandDeclaration& ShowCalculationUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ShowObjectPermissionsDeclaration(
        {u"Show Calculation User Permissions", u"6B553A86-57AC-4536-A954-28D9655307CA",
         u"Shows the calculation permissions of a user.", u"Calculation permissions of the user."},
        Record(), kUserHolder, RunCalculationOperation<&L::ShowUserPermissions>);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Table/Calculation/CalculationCommands.h"
#include "database/Database.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;

std::vector<TParameterDeclaration> SetParameters(const THolderDeclaration& holder, const char16_t* permission) {
    return {TableStringParameter(u"Calculation", {PP::ppNeeded, PP::ppUpper}, kCalculationParameterCalculation),
            PermissionParameter(permission), HolderParameter(holder)};
}

std::vector<TFieldDeclaration> Fields(const THolderDeclaration& holder, const char16_t* permission) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields{{holder.Name, FK::fkString, {}, holder.FieldDescription},
                                          {u"Calculation", FK::fkString, {}, u"Name of the calculation."}};
    AddCaptionFields(fields);
    fields.push_back({u"Permission", FK::fkString, {}, permission});
    return fields;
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
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Calculation Role Permission", u"Permission", u"A6435B96-58ED-4A0C-B976-ACA70F048D85",
                         u"Sets the calculation permissions for a role.",
                         SetParameters(kRoleHolder, u"Calculation permissions of the role: [None] or [Run]."),
                         RunCalculationOperation<&TCalculationList::SetCalculationRolePermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& SetCalculationUserPermissionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Calculation User Permission", u"Permission", u"3394C29B-C2DE-4676-AAA3-DD6A4CBBC308",
                         u"Sets the calculation permissions for a user.",
                         SetParameters(kUserHolder, u"Calculation permissions of the user: [None] or [Run]."),
                         RunCalculationOperation<&TCalculationList::SetCalculationUserPermission>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowCalculationRolePermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Calculation Role Permissions", u"Permission", u"13398A81-13C6-4C7B-9DD2-E76D4114C4BD",
        u"Shows the calculation permissions of a role.", {RoleInCapitalsParameter()},
        Fields(kRoleHolder, u"Calculation permissions of the role."),
        RunCalculationOperation<&TCalculationList::ShowCalculationRolePermissions>, kAdminCommandNeeded);
    return declaration;
}

const TCommandDeclaration& ShowCalculationUserPermissionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Calculation User Permissions", u"Permission", u"6B553A86-57AC-4536-A954-28D9655307CA",
        u"Shows the calculation permissions of a user.", {HolderParameter(kUserHolder)},
        Fields(kUserHolder, u"Calculation permissions of the user."),
        RunCalculationOperation<&TCalculationList::ShowCalculationUserPermissions>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

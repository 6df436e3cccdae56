/*
 * Supplies the two role traits that need the complete database and owner types, so the header
 * manages with forward declarations.
 */
#include "security/RolePermissionList.h"

#include "security/ItemPermissionOwner.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"

namespace molvex {

TRole* TRolePermissionTraits::FindNumber(TSecurityDatabase& database, int32_t number) {
    return database.Roles().FindRoleNumber(number);
}

void TRolePermissionTraits::DeleteItemPermissions(TItemPermissionOwner& owner, const TRoleArray& roles) {
    owner.DeleteItemRolePermissions(roles);
}

}  // namespace molvex

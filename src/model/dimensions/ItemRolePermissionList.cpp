/*
 * Resolves a saved holder number to its role while a section loads.
 */
#include "model/dimensions/ItemRolePermissionList.h"

#include "security/RoleList.h"

namespace molvex {

TRole* TItemRolePermissionTraits::FindNumber(TSecurityDatabase& database, int32_t number) {
    return database.Roles().FindRoleNumber(number);
}

}  // namespace molvex

/*
 * Connects the general permission list to users: finds a user by its number and passes deletions
 * on to an owner's item permissions.
 */
#include "security/UserPermissionList.h"

#include "security/ItemPermissionOwner.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex {

TUser* TUserPermissionTraits::FindNumber(TSecurityDatabase& database, int32_t number) {
    return database.Users().FindUserNumber(number);
}

void TUserPermissionTraits::DeleteItemPermissions(TItemPermissionOwner& owner, const TUserArray& users) {
    owner.DeleteItemUserPermissions(users);
}

}  // namespace molvex

/*
 * Turns the holder number of a loaded entry into its user.
 */
#include "model/dimensions/ItemUserPermissionList.h"

#include "security/UserList.h"

namespace molvex {

TUser* TItemUserPermissionTraits::FindNumber(TSecurityDatabase& database, int32_t number) {
    return database.Users().FindUserNumber(number);
}

}  // namespace molvex

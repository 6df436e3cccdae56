#pragma once

#include <cstdint>

#include "model/dimensions/ItemPermissionList.h"
#include "model/dimensions/ItemUserPermission.h"
#include "security/UserPermissionList.h"

namespace molvex {

// Users as holders of item restrictions: a user for whom IsSysAdmin holds has none; saved as
// "UserPermissions" ("Permissions" in older files, which the item list's loader also takes).
struct TItemUserPermissionTraits {
    using TObject = TUser;
    using TEntry = TItemUserPermission;
    static constexpr const char16_t* kSection = kUserPermissionsSection;
    static TUser* Object(const TItemUserPermission& entry) { return entry.User(); }
    static bool IsAdmin(const TUser& user) { return user.IsSysAdmin(); }
    static TUser* FindNumber(TSecurityDatabase& database, int32_t number);
};

// The restrictions of users to some items of one dimension, sorted by user number.
using TItemUserPermissionList = TItemPermissionList<TItemUserPermissionTraits>;

}  // namespace molvex

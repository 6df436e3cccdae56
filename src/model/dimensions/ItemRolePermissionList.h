#pragma once

#include <cstdint>

#include "model/dimensions/ItemPermissionList.h"
#include "model/dimensions/ItemRolePermission.h"
#include "security/RolePermissionList.h"

namespace molvex {

// Roles as holders of item restrictions: an admin role has none; saved as "RolePermissions".
struct TItemRolePermissionTraits {
    using TObject = TRole;
    using TEntry = TItemRolePermission;
    static constexpr const char16_t* kSection = kRolePermissionsSection;
    static TRole* Object(const TItemRolePermission& entry) { return entry.Role(); }
    static bool IsAdmin(const TRole& role) { return role.IsAdmin(); }
    static TRole* FindNumber(TSecurityDatabase& database, int32_t number);
};

// The restrictions of roles to some items of one dimension, sorted by role number.
using TItemRolePermissionList = TItemPermissionList<TItemRolePermissionTraits>;

}  // namespace molvex

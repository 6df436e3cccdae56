#pragma once

#include <cstdint>

#include "model/dimensions/ItemPermissionList.h"
#include "model/dimensions/ItemRolePermission.h"
#include "security/RolePermissionList.h"

namespace molvex {

struct TItemRolePermissionTraits {
    using TObject = TRole;
    using TEntry = TItemRolePermission;
    static constexpr const char16_t* kSection = kRolePermissionsSection;
    static TRole* Object(const TItemRolePermission& entry) { return entry.Role(); }
    static bool IsAdmin(const TRole& role) { return role.IsAdmin(); }
    static TRole* FindNumber(TSecurityDatabase& database, int32_t number);
};

// The restrictions of roles to some items of one dimension, sorted by role number; an admin role
// has none.
class TItemRolePermissionList : private TItemPermissionList<TItemRolePermissionTraits> {
public:
    explicit TItemRolePermissionList(TDimension& dimension) : TItemPermissionList(dimension) {}

    using TItemPermissionList::Count;
    using TItemPermissionList::operator[];
    using TItemPermissionList::Version;

    // Found: true and the entry's index; not found: false and the index where the role belongs;
    // no role: false and -1.
    bool FindRole(const TRole* role, int& index) const { return Find(role, index); }
    // The role's entry, or nullptr (also without a role); valid until the list changes.
    const TItemRolePermission* FindRolePermission(const TRole* role) const { return FindEntry(role); }

    // The roles but the admin roles are restricted to the items below the sums and to the items;
    // without either their entries go.
    void InsertRole(const TRoleArray& roles, const TSourceTreeSumArray& sums, const TItemArray& items) {
        Set(roles, sums, items);
    }
    // The copy gets the role's restriction, or loses its own when the role has none.
    void CopyRole(const TRole& role, TRole& copy) { Copy(role, copy); }
    using TItemPermissionList::DeleteIndex;
    void DeleteRole(const TRole& role) { Delete(role); }
    void DeleteRole(const TRoleArray& roles) { Delete(roles); }

    using TItemPermissionList::AddTopItem;
    using TItemPermissionList::ChangeTree;
    using TItemPermissionList::ChangeTreeList;
    using TItemPermissionList::ChangeTreeSum;
    using TItemPermissionList::CheckSources;
    using TItemPermissionList::DeleteItems;
    using TItemPermissionList::DeleteTree;

    // "RolePermissions" and its entries; loading reads the values after the name.
    using TItemPermissionList::LoadSection;
    using TItemPermissionList::SaveSection;
};

}  // namespace molvex

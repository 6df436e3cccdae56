#pragma once

#include <cstdint>
#include <vector>

#include "security/PermissionList.h"
#include "security/Role.h"

namespace molvex {

inline constexpr char16_t kRolePermissionsSection[] = u"RolePermissions";

struct TRolePermission {
    // A role of the database's role list; not owned.
    TRole* Role = nullptr;
    TPermission Permission = TPermission::pmNone;
};
using TRolePermissionArray = std::vector<TRolePermission>;

struct TRolePermissionTraits {
    using TObject = TRole;
    using TEntry = TRolePermission;
    static constexpr const char16_t* kSection = kRolePermissionsSection;
    // A user is admin also through the role (TUser::IsAdmin), so the user side answers for it.
    static constexpr bool kAdminHasEveryRight = false;
    static TRole* Object(const TRolePermission& entry) { return entry.Role; }
    static bool IsAdmin(const TRole& role) { return role.IsAdmin(); }
    static TRole* FindNumber(TSecurityDatabase& database, int32_t number);
    static void DeleteItemPermissions(TItemPermissionOwner& owner, const TRoleArray& roles);
};

// The permissions roles have on one object (dimension, table, text, script, calculation): at
// most one entry per role, sorted by role number, never pmNone, never for an admin role.
class TRolePermissionList : public TPermissionList<TRolePermissionTraits> {
public:
    // itemOwner is the owning object when its items carry permissions of their own.
    TRolePermissionList(TIdentifier& identifier, TSecurityDatabase& database, TItemPermissionOwner* itemOwner = nullptr)
        : TPermissionList(identifier, database, itemOwner) {}

    // Found: true and the entry's index; not found: false and the index where the role belongs;
    // no role: false and -1.
    bool FindRole(const TRole* role, int& index) const { return Find(role, index); }
    // The entry's index, or -1.
    int FindRole(const TRole* role) const { return Find(role); }
    // The entry, or nullptr; valid until the list changes.
    const TRolePermission* FindRolePermission(const TRole* role) const { return FindEntry(role); }

    // Loading: the role of that number gets the permission, at its sorted place (a later entry
    // of the same role replaces an earlier one). False, and nothing kept, for a number that
    // names no role of the database.
    bool AddRole(int32_t roleNumber, TPermission permission) { return Add(roleNumber, permission); }
    // The copy gets the role's permission; nothing changes when the role has no entry.
    void CopyRole(const TRole& role, TRole& copy) { Copy(role, copy); }
    void DeleteRole(const TRole& role) { Delete(role); }
    void DeleteRole(const TRoleArray& roles) { Delete(roles); }
    void InsertRole(TRole& role, TPermission permission, size_t index) { Insert(role, permission, index); }
};

}  // namespace molvex

#pragma once

#include <cstdint>
#include <vector>

#include "security/PermissionList.h"
#include "security/User.h"

namespace molvex {

inline constexpr char16_t kUserPermissionsSection[] = u"UserPermissions";
// The user section's name in older files of dimensions, tables and scripts.
inline constexpr char16_t kOldUserPermissionsSection[] = u"Permissions";

struct TUserPermission {
    // A user of the database's user list; not owned.
    TUser* User = nullptr;
    TPermission Permission = TPermission::pmNone;
};
using TUserPermissionArray = std::vector<TUserPermission>;

struct TUserPermissionTraits {
    using TObject = TUser;
    using TEntry = TUserPermission;
    static constexpr const char16_t* kSection = kUserPermissionsSection;
    // The user's answer is the effective one, so it covers admins through the role as well.
    static constexpr bool kAdminHasEveryRight = true;
    static TUser* Object(const TUserPermission& entry) { return entry.User; }
    static bool IsAdmin(const TUser& user) { return user.IsSysAdmin(); }
    static TUser* FindNumber(TSecurityDatabase& database, int32_t number);
    static void DeleteItemPermissions(TItemPermissionOwner& owner, const TUserArray& users);
};

// The permissions users have on one object (dimension, table, text, script, calculation): at
// most one entry per user, sorted by user number, never pmNone, never for a user for whom
// IsSysAdmin holds, who has every right anyway.
class TUserPermissionList : public TPermissionList<TUserPermissionTraits> {
public:
    // itemOwner is the owning object when its items carry permissions of their own.
    TUserPermissionList(TIdentifier& identifier, TSecurityDatabase& database, TItemPermissionOwner* itemOwner = nullptr)
        : TPermissionList(identifier, database, itemOwner) {}

    // Found: true and the entry's index; not found: false and the index where the user belongs.
    bool FindUser(const TUser& user, int& index) const { return Find(&user, index); }
    // The entry's index, or -1.
    int FindUser(const TUser& user) const { return Find(&user); }
    // The entry, or nullptr; valid until the list changes.
    const TUserPermission* FindUserPermission(const TUser& user) const { return FindEntry(&user); }

    // Loading: the user of that number gets the permission, at its sorted place (a later entry
    // of the same user replaces an earlier one). False, and nothing kept, for a number that
    // names no user of the database.
    bool AddUser(int32_t userNumber, TPermission permission) { return Add(userNumber, permission); }
    // The copy gets the user's permission; nothing changes when the user has no entry.
    void CopyUser(const TUser& user, TUser& copy) { Copy(user, copy); }
    void DeleteUser(const TUser& user) { Delete(user); }
    void DeleteUser(const TUserArray& users) { Delete(users); }
    void InsertUser(TUser& user, TPermission permission, size_t index) { Insert(user, permission, index); }

    // "Write" / "Run" for an IsSysAdmin user, else the entry's text, "None" without entry.
    TString PermissionReadWriteName(const TUser& user) const { return TPermissionList::PermissionReadWriteName(&user); }
    TString PermissionRunName(const TUser& user) const { return TPermissionList::PermissionRunName(&user); }
    // pmWrite for an IsSysAdmin user, else pmWrite or pmRead as the entry holds, else pmNone.
    TPermission ReadWritePermission(const TUser& user) const { return TPermissionList::ReadWritePermission(&user); }
    // pmRun for an IsSysAdmin user or when the entry holds it, else pmNone.
    TPermission RunPermission(const TUser& user) const { return TPermissionList::RunPermission(&user); }
};

}  // namespace molvex

#pragma once

#include <cstdint>

#include "model/dimensions/ItemPermissionList.h"
#include "model/dimensions/ItemUserPermission.h"
#include "security/UserPermissionList.h"

namespace molvex {

struct TItemUserPermissionTraits {
    using TObject = TUser;
    using TEntry = TItemUserPermission;
    static constexpr const char16_t* kSection = kUserPermissionsSection;
    static TUser* Object(const TItemUserPermission& entry) { return entry.User(); }
    static bool IsAdmin(const TUser& user) { return user.IsSysAdmin(); }
    static TUser* FindNumber(TSecurityDatabase& database, int32_t number);
};

// The restrictions of users to some items of one dimension, sorted by user number; a user for
// whom IsSysAdmin holds has none.
class TItemUserPermissionList : private TItemPermissionList<TItemUserPermissionTraits> {
public:
    explicit TItemUserPermissionList(TDimension& dimension) : TItemPermissionList(dimension) {}

    using TItemPermissionList::Count;
    using TItemPermissionList::operator[];
    using TItemPermissionList::Version;

    // Found: true and the entry's index; not found: false and the index where the user belongs.
    bool FindUser(const TUser* user, int& index) const { return Find(user, index); }
    // The user's entry, or nullptr; valid until the list changes.
    const TItemUserPermission* FindUserPermission(const TUser* user) const { return FindEntry(user); }

    // The users but the system administrators are restricted to the items below the sums and to
    // the items; without either their entries go.
    void InsertUser(const TUserArray& users, const TSourceTreeSumArray& sums, const TItemArray& items) {
        Set(users, sums, items);
    }
    // The copy gets the user's restriction, or loses its own when the user has none.
    void CopyUser(const TUser& user, TUser& copy) { Copy(user, copy); }
    using TItemPermissionList::DeleteIndex;
    void DeleteUser(const TUser& user) { Delete(user); }
    void DeleteUser(const TUserArray& users) { Delete(users); }

    using TItemPermissionList::AddTopItem;
    using TItemPermissionList::ChangeTree;
    using TItemPermissionList::ChangeTreeList;
    using TItemPermissionList::ChangeTreeSum;
    using TItemPermissionList::CheckSources;
    using TItemPermissionList::DeleteItems;
    using TItemPermissionList::DeleteTree;

    // "UserPermissions" and its entries; loading reads the values after the name ("Permissions" in
    // older files).
    using TItemPermissionList::LoadSection;
    using TItemPermissionList::SaveSection;
};

}  // namespace molvex

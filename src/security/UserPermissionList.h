#pragma once

#include <cstdint>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/Identifier.h"
#include "security/TypePermission.h"
#include "security/User.h"

namespace molvex {

class TItemPermissionOwner;
class TSecurityDatabase;

inline constexpr char16_t kUserPermissionsSection[] = u"UserPermissions";
// The user section's name in older files of dimensions, tables and scripts.
inline constexpr char16_t kOldUserPermissionsSection[] = u"Permissions";

struct TUserPermission {
    // A user of the database's user list; not owned.
    TUser* User = nullptr;
    TPermission Permission = TPermission::pmNone;
};
using TUserPermissionArray = std::vector<TUserPermission>;

// The permissions users have on one object (dimension, table, text, script, calculation): at
// most one entry per user, sorted by user number, never pmNone, never for a user for whom
// IsSysAdmin holds, who has every right anyway.
class TUserPermissionList {
public:
    // itemOwner is the owning object when its items carry permissions of their own.
    TUserPermissionList(TIdentifier& identifier, TSecurityDatabase& database,
                        TItemPermissionOwner* itemOwner = nullptr);
    TUserPermissionList(const TUserPermissionList&) = delete;
    TUserPermissionList& operator=(const TUserPermissionList&) = delete;

    TIdentifier& Identifier() const { return FIdentifier; }
    size_t Count() const { return FList.size(); }
    const TUserPermission& operator[](size_t index) const { return FList[index]; }
    const TUserPermissionArray& List() const { return FList; }

    // Found: true and the entry's index; not found: false and the index where the user belongs.
    bool FindUser(const TUser& user, int& index) const;
    // The entry's index, or -1.
    int FindUser(const TUser& user) const;
    // The entry, or nullptr; valid until the list changes.
    const TUserPermission* FindUserPermission(const TUser& user) const;

    // Loading: the user of that number gets the permission, at its sorted place (a later entry
    // of the same user replaces an earlier one). False, and nothing kept, for a number that
    // names no user of the database.
    bool AddUser(int32_t userNumber, TPermission permission);
    // The copy gets the user's permission; nothing changes when the user has no entry.
    void CopyUser(const TUser& user, TUser& copy);
    void DeleteIndex(size_t index);
    void DeleteUser(const TUser& user);
    void DeleteUser(const TUserArray& users);
    void InsertUser(TUser& user, TPermission permission, size_t index);
    // Stores the permission for every user but the IsSysAdmin users; pmNone deletes the entries.
    // Write permission also drops the users' item permissions of the owning object.
    void SetPermission(const TUserArray& users, TPermission permission);

    // "Write" / "Run" for an IsSysAdmin user, else the entry's text, "None" without entry.
    TString PermissionReadWriteName(const TUser& user) const;
    TString PermissionRunName(const TUser& user) const;
    // pmWrite for an IsSysAdmin user, else pmWrite or pmRead as the entry holds, else pmNone.
    TPermission ReadWritePermission(const TUser& user) const;
    // pmRun for an IsSysAdmin user or when the entry holds it, else pmNone.
    TPermission RunPermission(const TUser& user) const;

    // "UserPermissions", the count, then number and permission text of every entry.
    void SaveSection(TFileWriter& writer) const;
    // The values of a "UserPermissions" (or older "Permissions") section, its name already read. Entries for numbers
    // that name no user are read past and dropped.
    bool LoadSection(TFileReader& reader, TPermissionParser parse);

private:
    TIdentifier& FIdentifier;
    TSecurityDatabase& FDatabase;
    TItemPermissionOwner* FItemOwner;
    TUserPermissionArray FList;
};

}  // namespace molvex

#pragma once

#include <cstdint>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/Identifier.h"
#include "security/Role.h"
#include "security/TypePermission.h"

namespace molvex {

class TItemPermissionOwner;
class TSecurityDatabase;

inline constexpr char16_t kRolePermissionsSection[] = u"RolePermissions";

struct TRolePermission {
    // A role of the database's role list; not owned.
    TRole* Role = nullptr;
    TPermission Permission = TPermission::pmNone;
};
using TRolePermissionArray = std::vector<TRolePermission>;

// The permissions roles have on one object (dimension, table, text, script, calculation): at
// most one entry per role, sorted by role number, never pmNone, never for an admin role.
class TRolePermissionList {
public:
    // itemOwner is the owning object when its items carry permissions of their own.
    TRolePermissionList(TIdentifier& identifier, TSecurityDatabase& database,
                        TItemPermissionOwner* itemOwner = nullptr);
    TRolePermissionList(const TRolePermissionList&) = delete;
    TRolePermissionList& operator=(const TRolePermissionList&) = delete;

    TIdentifier& Identifier() const { return FIdentifier; }
    size_t Count() const { return FList.size(); }
    const TRolePermission& operator[](size_t index) const { return FList[index]; }
    const TRolePermissionArray& List() const { return FList; }

    // Found: true and the entry's index; not found: false and the index where the role belongs;
    // no role: false and -1.
    bool FindRole(const TRole* role, int& index) const;
    // The entry's index, or -1.
    int FindRole(const TRole* role) const;
    // The entry, or nullptr; valid until the list changes.
    const TRolePermission* FindRolePermission(const TRole* role) const;

    // Loading: the role of that number gets the permission, at its sorted place (a later entry
    // of the same role replaces an earlier one). False, and nothing kept, for a number that
    // names no role of the database.
    bool AddRole(int32_t roleNumber, TPermission permission);
    // The copy gets the role's permission; nothing changes when the role has no entry.
    void CopyRole(const TRole& role, TRole& copy);
    void DeleteIndex(size_t index);
    void DeleteRole(const TRole& role);
    void DeleteRole(const TRoleArray& roles);
    void InsertRole(TRole& role, TPermission permission, size_t index);
    // Stores the permission for every role but the admin roles; pmNone deletes the entries.
    // Write permission also drops the roles' item permissions of the owning object.
    void SetPermission(const TRoleArray& roles, TPermission permission);

    // "Write" / "Run" for an admin role, else the entry's text, "None" without entry.
    TString PermissionReadWriteName(const TRole* role) const;
    TString PermissionRunName(const TRole* role) const;
    // pmWrite or pmRead as the entry holds, else pmNone (also without a role).
    TPermission ReadWritePermission(const TRole* role) const;
    // pmRun when the entry holds it, else pmNone (also without a role).
    TPermission RunPermission(const TRole* role) const;

    // "RolePermissions", the count, then number and permission text of every entry.
    void SaveSection(TFileWriter& writer) const;
    // The values of a "RolePermissions" section (its name already read). Entries for numbers
    // that name no role are read past and dropped.
    bool LoadSection(TFileReader& reader, TPermissionParser parse);

private:
    TIdentifier& FIdentifier;
    TSecurityDatabase& FDatabase;
    TItemPermissionOwner* FItemOwner;
    TRolePermissionArray FList;
};

}  // namespace molvex

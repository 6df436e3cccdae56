#include "security/RolePermissionList.h"

#include <cstddef>

#include "security/ItemPermissionOwner.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilPermission.h"

namespace molvex {

TRolePermissionList::TRolePermissionList(TIdentifier& identifier, TSecurityDatabase& database,
                                         TItemPermissionOwner* itemOwner)
    : FIdentifier(identifier), FDatabase(database), FItemOwner(itemOwner) {}

bool TRolePermissionList::FindRole(const TRole* role, int& index) const {
    if (role == nullptr) {
        index = -1;
        return false;
    }
    const int32_t number = role->Number();
    int low = 0;
    int high = static_cast<int>(FList.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int32_t current = FList[middle].Role->Number();
        if (current < number) {
            low = middle + 1;
        } else if (current > number) {
            high = middle - 1;
        } else {
            index = middle;
            return true;
        }
    }
    index = low;
    return false;
}

int TRolePermissionList::FindRole(const TRole* role) const {
    int index;
    return FindRole(role, index) ? index : -1;
}

const TRolePermission* TRolePermissionList::FindRolePermission(const TRole* role) const {
    const int index = FindRole(role);
    return index < 0 ? nullptr : &FList[index];
}

bool TRolePermissionList::AddRole(int32_t roleNumber, TPermission permission) {
    TRole* role = FDatabase.Roles().FindRoleNumber(roleNumber);
    if (role == nullptr) return false;
    // A file written by this list is in order; only a damaged or edited one takes the search.
    if (FList.empty() || FList.back().Role->Number() < roleNumber) {
        FList.push_back({role, permission});
        return true;
    }
    int index;
    if (FindRole(role, index))
        FList[index].Permission = permission;
    else
        InsertRole(*role, permission, index);
    return true;
}

void TRolePermissionList::CopyRole(const TRole& role, TRole& copy) {
    const TRolePermission* entry = FindRolePermission(&role);
    if (entry == nullptr) return;
    const TPermission permission = entry->Permission;
    int index;
    if (FindRole(&copy, index))
        FList[index].Permission = permission;
    else
        InsertRole(copy, permission, index);
}

void TRolePermissionList::DeleteIndex(size_t index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index)); }

void TRolePermissionList::DeleteRole(const TRole& role) {
    const int index = FindRole(&role);
    if (index >= 0) DeleteIndex(index);
}

void TRolePermissionList::DeleteRole(const TRoleArray& roles) {
    for (const TRole* role : roles) DeleteRole(*role);
}

void TRolePermissionList::InsertRole(TRole& role, TPermission permission, size_t index) {
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), TRolePermission{&role, permission});
}

void TRolePermissionList::SetPermission(const TRoleArray& roles, TPermission permission) {
    for (TRole* role : roles) {
        if (role->IsAdmin()) continue;
        int index;
        const bool found = FindRole(role, index);
        if (permission == TPermission::pmNone) {
            if (found) DeleteIndex(index);
        } else if (found) {
            FList[index].Permission = permission;
        } else {
            InsertRole(*role, permission, index);
        }
    }
    if (FItemOwner != nullptr && permission == TPermission::pmWrite) FItemOwner->DeleteItemRolePermissions(roles);
}

TString TRolePermissionList::PermissionReadWriteName(const TRole* role) const {
    if (role != nullptr && role->IsAdmin()) return PermissionName(TPermission::pmWrite);
    const TRolePermission* entry = FindRolePermission(role);
    return PermissionName(entry ? entry->Permission : TPermission::pmNone);
}

TString TRolePermissionList::PermissionRunName(const TRole* role) const {
    if (role != nullptr && role->IsAdmin()) return PermissionName(TPermission::pmRun);
    const TRolePermission* entry = FindRolePermission(role);
    return PermissionName(entry ? entry->Permission : TPermission::pmNone);
}

TPermission TRolePermissionList::ReadWritePermission(const TRole* role) const {
    const TRolePermission* entry = FindRolePermission(role);
    if (entry != nullptr && (entry->Permission == TPermission::pmWrite || entry->Permission == TPermission::pmRead))
        return entry->Permission;
    return TPermission::pmNone;
}

TPermission TRolePermissionList::RunPermission(const TRole* role) const {
    const TRolePermission* entry = FindRolePermission(role);
    return entry != nullptr && entry->Permission == TPermission::pmRun ? TPermission::pmRun : TPermission::pmNone;
}

void TRolePermissionList::SaveSection(TFileWriter& writer) const {
    writer.WriteString(kRolePermissionsSection);
    writer.WriteInteger(static_cast<int32_t>(FList.size()));
    for (const TRolePermission& entry : FList) {
        writer.WriteInteger(entry.Role->Number());
        writer.WriteString(PermissionName(entry.Permission));
    }
}

bool TRolePermissionList::LoadSection(TFileReader& reader, TPermissionParser parse) {
    int32_t count;
    if (!reader.ReadInteger(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number;
        TString text;
        if (!reader.ReadInteger(number) || !reader.ReadString(text)) return false;
        AddRole(number, parse(text));
    }
    return true;
}

}  // namespace molvex

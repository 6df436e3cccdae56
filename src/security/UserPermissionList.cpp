#include "security/UserPermissionList.h"

#include <cstddef>

#include "security/ItemPermissionOwner.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

TUserPermissionList::TUserPermissionList(TIdentifier& identifier, TSecurityDatabase& database,
                                         TItemPermissionOwner* itemOwner)
    : FIdentifier(identifier), FDatabase(database), FItemOwner(itemOwner) {}

bool TUserPermissionList::FindUser(const TUser& user, int& index) const {
    const int32_t number = user.Number();
    int low = 0;
    int high = static_cast<int>(FList.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int32_t current = FList[middle].User->Number();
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

int TUserPermissionList::FindUser(const TUser& user) const {
    int index;
    return FindUser(user, index) ? index : -1;
}

const TUserPermission* TUserPermissionList::FindUserPermission(const TUser& user) const {
    const int index = FindUser(user);
    return index < 0 ? nullptr : &FList[index];
}

bool TUserPermissionList::AddUser(int32_t userNumber, TPermission permission) {
    TUser* user = FDatabase.Users().FindUserNumber(userNumber);
    if (user == nullptr) return false;
    // A file written by this list is in order; only a damaged or edited one takes the search.
    if (FList.empty() || FList.back().User->Number() < userNumber) {
        FList.push_back({user, permission});
        return true;
    }
    int index;
    if (FindUser(*user, index))
        FList[index].Permission = permission;
    else
        InsertUser(*user, permission, index);
    return true;
}

void TUserPermissionList::CopyUser(const TUser& user, TUser& copy) {
    const TUserPermission* entry = FindUserPermission(user);
    if (entry == nullptr) return;
    const TPermission permission = entry->Permission;
    int index;
    if (FindUser(copy, index))
        FList[index].Permission = permission;
    else
        InsertUser(copy, permission, index);
}

void TUserPermissionList::DeleteIndex(size_t index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index)); }

void TUserPermissionList::DeleteUser(const TUser& user) {
    const int index = FindUser(user);
    if (index >= 0) DeleteIndex(index);
}

void TUserPermissionList::DeleteUser(const TUserArray& users) {
    for (const TUser* user : users) DeleteUser(*user);
}

void TUserPermissionList::InsertUser(TUser& user, TPermission permission, size_t index) {
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), TUserPermission{&user, permission});
}

void TUserPermissionList::SetPermission(const TUserArray& users, TPermission permission) {
    for (TUser* user : users) {
        if (user->IsSysAdmin()) continue;
        int index;
        const bool found = FindUser(*user, index);
        if (permission == TPermission::pmNone) {
            if (found) DeleteIndex(index);
        } else if (found) {
            FList[index].Permission = permission;
        } else {
            InsertUser(*user, permission, index);
        }
    }
    if (FItemOwner != nullptr && permission == TPermission::pmWrite) FItemOwner->DeleteItemUserPermissions(users);
}

TString TUserPermissionList::PermissionReadWriteName(const TUser& user) const {
    if (user.IsSysAdmin()) return PermissionName(TPermission::pmWrite);
    const TUserPermission* entry = FindUserPermission(user);
    return PermissionName(entry ? entry->Permission : TPermission::pmNone);
}

TString TUserPermissionList::PermissionRunName(const TUser& user) const {
    if (user.IsSysAdmin()) return PermissionName(TPermission::pmRun);
    const TUserPermission* entry = FindUserPermission(user);
    return PermissionName(entry ? entry->Permission : TPermission::pmNone);
}

TPermission TUserPermissionList::ReadWritePermission(const TUser& user) const {
    if (user.IsSysAdmin()) return TPermission::pmWrite;
    const TUserPermission* entry = FindUserPermission(user);
    if (entry != nullptr && (entry->Permission == TPermission::pmWrite || entry->Permission == TPermission::pmRead))
        return entry->Permission;
    return TPermission::pmNone;
}

TPermission TUserPermissionList::RunPermission(const TUser& user) const {
    if (user.IsSysAdmin()) return TPermission::pmRun;
    const TUserPermission* entry = FindUserPermission(user);
    return entry != nullptr && entry->Permission == TPermission::pmRun ? TPermission::pmRun : TPermission::pmNone;
}

void TUserPermissionList::SaveSection(TFileWriter& writer) const {
    writer.WriteString(kUserPermissionsSection);
    writer.WriteInteger(static_cast<int32_t>(FList.size()));
    for (const TUserPermission& entry : FList) {
        writer.WriteInteger(entry.User->Number());
        writer.WriteString(PermissionName(entry.Permission));
    }
}

bool TUserPermissionList::LoadSection(TFileReader& reader, TPermissionParser parse) {
    int32_t count;
    if (!reader.ReadInteger(count) || count < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t number;
        TString text;
        if (!reader.ReadInteger(number) || !reader.ReadString(text)) return false;
        AddUser(number, parse(text));
    }
    return true;
}

}  // namespace molvex

#pragma once

#include <vector>

#include "model/objects/NamedObjectList.h"
#include "security/ObjectPermissionCommands.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"
#include "security/User.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

// The permissions a family's objects give: read and write (None, Read, Write) or run (None, Run).
enum class TObjectPermissionKind { okReadWrite, okRun };

// What tells a family's permission commands apart: its kind of permission and the guards that name
// the four operations in the block of an unexpected error.
struct TObjectPermissionOperations {
    TObjectPermissionKind Kind;
    const char16_t* SetRoleGuard;
    const char16_t* SetUserGuard;
    const char16_t* ShowRoleGuard;
    const char16_t* ShowUserGuard;
};

// A named object list whose objects carry a permission per role and per user (RolePermissions(),
// UserPermissions()): the permission commands, and the copies and deletes of roles and users
// carried into every object. A family states, beside what a named object list needs, its kind of
// permission and the columns of its own that the permission shows write before the permission.
template <typename T, void (T::*WriteRecord)(TCommandAnswer&) const>
class TPermissionedList : public TNamedObjectList<T, WriteRecord>, public TPermissionHolders {
public:
    TPermissionedList(TIdentifier* parent, TString key, TModelDatabase& database, TString folder,
                      const TNamedObjectOperations& operations, const TObjectPermissionOperations& permissions)
        : TNamedObjectList<T, WriteRecord>(parent, std::move(key), database, std::move(folder), operations),
          FPermissions(permissions) {}

    void CopyUser(TUser& user, TUser& copy) override {
        for (size_t i = 0; i < this->Count(); ++i) this->At(i).UserPermissions().CopyUser(user, copy);
    }
    void DeleteUser(const TUserArray& users) override {
        for (size_t i = 0; i < this->Count(); ++i) this->At(i).UserPermissions().DeleteUser(users);
    }
    void CopyRole(TRole& role, TRole& copy) override {
        for (size_t i = 0; i < this->Count(); ++i) this->At(i).RolePermissions().CopyRole(role, copy);
    }
    void DeleteRole(const TRoleArray& roles) override {
        for (size_t i = 0; i < this->Count(); ++i) this->At(i).RolePermissions().DeleteRole(roles);
    }

    void SetRolePermission(TDataCommand& command) {
        command.Guarded(FPermissions.SetRoleGuard, [&] {
            SetObjectPermission<TRole>(*this, command, this->Database().Roles(), Parse(),
                                       [](T& object, const std::vector<TRole*>& roles, TPermission permission) {
                                           object.RolePermissions().SetPermission(roles, permission);
                                       });
        });
    }

    void SetUserPermission(TDataCommand& command) {
        command.Guarded(FPermissions.SetUserGuard, [&] {
            SetObjectPermission<TUser>(*this, command, this->Database().Users(), Parse(),
                                       [](T& object, const std::vector<TUser*>& users, TPermission permission) {
                                           object.UserPermissions().SetPermission(users, permission);
                                       });
        });
    }

    void ShowRolePermissions(TDataCommand& command) const {
        command.Guarded(FPermissions.ShowRoleGuard, [&] {
            ShowObjectPermissions<TRole>(*this, command, this->Database().Roles(),
                                         [&](const T& object, const TRole& role) {
                                             WritePermissionColumns(object, command);
                                             command.WriteString(Name(object.RolePermissions(), &role));
                                         });
        });
    }

    // A user's own entry, not merged with the role's.
    void ShowUserPermissions(TDataCommand& command) const {
        command.Guarded(FPermissions.ShowUserGuard, [&] {
            ShowObjectPermissions<TUser>(*this, command, this->Database().Users(),
                                         [&](const T& object, const TUser& user) {
                                             WritePermissionColumns(object, command);
                                             command.WriteString(Name(object.UserPermissions(), user));
                                         });
        });
    }

protected:
    // The columns of the family's own in a permission show's record, after the captions.
    virtual void WritePermissionColumns(const T& /*object*/, TCommandAnswer& /*command*/) const {}

private:
    using TParse = bool (*)(THttpCommandStrings&, TStringView, TPermission&);
    TParse Parse() const {
        return FPermissions.Kind == TObjectPermissionKind::okRun ? ParseRunPermissionParameter
                                                                 : ParsePermissionParameter;
    }
    template <typename TList, typename TAccount>
    TString Name(const TList& permissions, const TAccount& account) const {
        return FPermissions.Kind == TObjectPermissionKind::okRun ? permissions.PermissionRunName(account)
                                                                 : permissions.PermissionReadWriteName(account);
    }

    TObjectPermissionOperations FPermissions;
};

}  // namespace molvex

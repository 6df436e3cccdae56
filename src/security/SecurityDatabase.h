#pragma once

#include <vector>

#include "command/CommandHost.h"
#include "security/Role.h"
#include "security/User.h"

namespace molvex {

class TFilePermissionList;
class TRoleList;
class TUserList;

// A list of objects that carry role and user permission lists (the dimensions with their items,
// tables, calculations, scripts, texts). Copies and deletions of users and roles follow through
// every such list.
class TPermissionHolders {
public:
    virtual ~TPermissionHolders() = default;
    virtual void CopyUser(TUser& user, TUser& copy) = 0;
    virtual void DeleteUser(const TUserArray& users) = 0;
    virtual void CopyRole(TRole& role, TRole& copy) = 0;
    virtual void DeleteRole(const TRoleArray& roles) = 0;
    // An administrator needs no entries; only dimensions (with their items) and tables drop them.
    virtual void DeleteAdminUser(TUser& /*user*/) {}
    virtual void DeleteAdminRole(TRole& /*role*/) {}
};

// What the security lists need of their database. The database implements it beside the
// command core's view of it.
class TSecurityDatabase : public TCommandDatabase {
public:
    virtual TRoleList& Roles() = 0;
    virtual TUserList& Users() = 0;
    virtual TFilePermissionList& FilePermissions() = 0;
    // In the order dimensions, tables, calculations, scripts, texts.
    virtual std::vector<TPermissionHolders*> PermissionHolders() = 0;
    // Drops the sessions of these users in this database.
    virtual void DeleteUserSessions(const TUserArray& users) = 0;
};

}  // namespace molvex

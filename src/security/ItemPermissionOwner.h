#pragma once

#include "security/Role.h"
#include "security/User.h"

namespace molvex {

// An object whose items carry permissions of their own (a dimension). Write permission on the
// object covers every item, so granting it to roles or users drops their item entries.
class TItemPermissionOwner {
public:
    virtual ~TItemPermissionOwner() = default;
    virtual void DeleteItemRolePermissions(const TRoleArray& roles) = 0;
    virtual void DeleteItemUserPermissions(const TUserArray& users) = 0;
};

}  // namespace molvex

#pragma once

#include "model/dimensions/ItemPermission.h"
#include "security/User.h"

namespace molvex {

// The restriction of one user to some items of a dimension.
class TItemUserPermission : public TItemPermission {
public:
    TItemUserPermission(TDimension& dimension, TUser& user) : TItemPermission(dimension), FUser(&user) {}

    // A user of the database's user list; not owned.
    TUser* User() const { return FUser; }

private:
    TUser* FUser;
};

}  // namespace molvex

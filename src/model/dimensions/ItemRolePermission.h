#pragma once

#include "model/dimensions/ItemPermission.h"
#include "security/Role.h"

namespace molvex {

// The restriction of one role to some items of a dimension.
class TItemRolePermission : public TItemPermission {
public:
    TItemRolePermission(TDimension& dimension, TRole& role) : TItemPermission(dimension), FRole(&role) {}

    // A role of the database's role list; not owned.
    TRole* Role() const { return FRole; }

private:
    TRole* FRole;
};

}  // namespace molvex

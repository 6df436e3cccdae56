#pragma once

#include <memory>
#include <vector>

#include "security/AccountList.h"
#include "security/Role.h"

namespace molvex {

class THttpCommandStrings;
class TSecurityDatabase;

// The roles of a database, stored in Roles/List.tdat.
class TRoleList : public TAccountList {
public:
    TRoleList(TIdentifier* parent, TSecurityDatabase& database);

    TRole& Role(size_t index) const { return static_cast<TRole&>((*this)[index]); }
    TRole* FindRole(TStringView name) const { return static_cast<TRole*>(FindNameHashIdentifier(name)); }
    TRole* FindRoleNumber(int32_t number) const { return static_cast<TRole*>(FindIdentifier(number)); }

    // A new role with the settings given; nullptr, the refusal written, when the name is taken or
    // not a name.
    TRole* CreateRole(THttpCommandStrings& output, const TString& name, const TAccountSettings& settings);
    // A new role with the source's flags (never fixed), worksheet and permissions.
    TRole* CopyRole(THttpCommandStrings& output, TStringView sourceName, const TString& copyName);
    // The role with the settings given changed; a role that becomes admin loses its permission
    // entries, which an admin does not need.
    TRole* EditRole(THttpCommandStrings& output, TStringView name, const TAccountSettings& settings);
    // The roles leave the list, and their users and every permission list lose them; the count.
    int32_t DeleteRoles(const TIdentifierArray& roles);

    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
};

}  // namespace molvex

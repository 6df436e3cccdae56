#pragma once

#include <memory>
#include <vector>

#include "security/AccountList.h"
#include "security/Role.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;
class TSecurityDatabase;

// The roles of a database, stored in Roles/List.tdat; the handlers of the Permission/Role
// commands.
class TRoleList : public TAccountList {
public:
    TRoleList(TIdentifier* parent, TSecurityDatabase& database);

    TRole& Role(size_t index) const { return static_cast<TRole&>((*this)[index]); }
    TRole* FindRole(TStringView name) const { return static_cast<TRole*>(FindNameHashIdentifier(name)); }
    TRole* FindRoleNumber(int32_t number) const { return static_cast<TRole*>(FindIdentifier(number)); }

    void CreateRole(TDataCommand& command);
    void CopyRole(TDataCommand& command);
    void EditRole(TDataCommand& command);
    void DeleteRole(TDataCommand& command);
    void ShowRole(TDataCommand& command);
    void ShowRoles(TDataCommand& command);

    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
};

}  // namespace molvex

#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "security/AccountList.h"
#include "security/User.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;
class TSecurityDatabase;

// The users of a database: the built-in users Sys (100) and SysTech (101), never saved, and the
// database's own users, stored in Users/List.tdat; the handlers of the Permission/User commands.
class TUserList : public TAccountList {
public:
    TUserList(TIdentifier* parent, TSecurityDatabase& database);

    TUser& Sys() const { return *FSys; }
    TUser& SysTech() const { return *FSysTech; }
    TUser& User(size_t index) const { return static_cast<TUser&>((*this)[index]); }
    TUser* FindUser(TStringView name) const { return static_cast<TUser*>(FindNameHashIdentifier(name)); }
    TUser* FindUserNumber(int32_t number) const { return static_cast<TUser*>(FindIdentifier(number)); }
    size_t UnfixedActiveCount() const;

    void CreateUser(TDataCommand& command);
    void CopyUser(TDataCommand& command);
    void EditUser(TDataCommand& command);
    void EditUserPassword(TDataCommand& command);
    void EditPassword(TDataCommand& command);
    void DeleteUser(TDataCommand& command);
    void ShowUser(TDataCommand& command);
    void ShowUserHistory(TDataCommand& command);
    void ShowUsers(TDataCommand& command);

    // The users of deleted roles lose their role.
    void DeleteRole(const TRoleArray& roles);

    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);

private:
    // The role a create or an edit names: none when the name is not given (role stays as it is)
    // or empty (no role); "Role not found." when no role has it.
    bool FindRole(THttpCommandStrings& output, const std::optional<TString>& name, TRole*& role) const;

    TUser* FSys;
    TUser* FSysTech;
};

}  // namespace molvex

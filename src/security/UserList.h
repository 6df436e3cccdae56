#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "security/AccountList.h"
#include "security/User.h"

namespace molvex {

class THttpCommandStrings;
class TSecurityDatabase;

// What a create or an edit gives a user beyond what roles carry too; a setting that is not given
// stays as the user has it.
struct TUserSettings {
    TAccountSettings Account = {};
    std::optional<bool> Active = {};
    std::optional<bool> IndividualLog = {};
    std::optional<TString> Domain = {};
    std::optional<TString> Role = {};
};

// The users of a database: the built-in users Sys (100) and SysTech (101), never saved, and the
// database's own users, stored in Users/List.tdat.
class TUserList : public TAccountList {
public:
    TUserList(TIdentifier* parent, TSecurityDatabase& database);

    TUser& Sys() const { return *FSys; }
    TUser& SysTech() const { return *FSysTech; }
    TUser& User(size_t index) const { return static_cast<TUser&>((*this)[index]); }
    TUser* FindUser(TStringView name) const { return static_cast<TUser*>(FindNameHashIdentifier(name)); }
    TUser* FindUserNumber(int32_t number) const { return static_cast<TUser*>(FindIdentifier(number)); }
    size_t UnfixedActiveCount() const;

    // A new user with the settings and password given; without a password it needs a domain, and
    // gets a password nobody knows. nullptr, the refusal written, when the name is taken or not a
    // name, or the role is not found.
    TUser* CreateUser(THttpCommandStrings& output, const TString& name, TString password,
                      const TUserSettings& settings);
    // A new user with the source's settings, role and permissions; the built-in users are not
    // copied.
    TUser* CopyUser(THttpCommandStrings& output, const TString& sourceName, const TString& copyName, TString password);
    // The user with the settings given changed, each change in its history; a user that becomes
    // admin loses its permission entries, and a deactivated one its sessions.
    TUser* EditUser(THttpCommandStrings& output, TStringView name, const TUserSettings& settings);
    bool EditUserPassword(THttpCommandStrings& output, TStringView name, const TString& password);
    // The caller's own password, once the old one is verified.
    bool EditPassword(THttpCommandStrings& output, TCommandUser* caller, TStringView oldPassword,
                      const TString& password);
    // The users leave the list, with their sessions and their entries in every permission list;
    // the count. The caller itself is refused.
    std::optional<int32_t> DeleteUsers(THttpCommandStrings& output, const TIdentifierArray& users,
                                       const TCommandUser* caller);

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

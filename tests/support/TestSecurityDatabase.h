/*
 * Lets tests run the real role, user and file permission lists against a small owner object and
 * then read what those lists asked of it. Requests about other object kinds reach Holders through
 * PermissionHolders, session removals reach DeleteUserSessions, and both are kept as text in the
 * order of the calls. Variables is filled by the test and handed back unchanged by VariableValues.
 */
#pragma once

#include <string>
#include <vector>

#include "foundation/Lock.h"
#include "security/FilePermissionList.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex::test {

// Records what the user and role lists ask of the object kinds that carry permissions.
class TRecordingHolders : public TPermissionHolders {
public:
    std::vector<std::string> Calls;

    void CopyUser(TUser& user, TUser& copy) override { Add("CopyUser", user, copy); }
    void DeleteUser(const TUserArray& users) override { AddAll("DeleteUser", users); }
    void CopyRole(TRole& role, TRole& copy) override { Add("CopyRole", role, copy); }
    void DeleteRole(const TRoleArray& roles) override { AddAll("DeleteRole", roles); }
    void DeleteAdminUser(TUser& user) override { Calls.push_back("DeleteAdminUser " + StrToUtf8(user.Name())); }
    void DeleteAdminRole(TRole& role) override { Calls.push_back("DeleteAdminRole " + StrToUtf8(role.Name())); }

private:
    // A call becomes one line, such as CopyUser Ann Bob when Ann is copied to Bob.
    void Add(const char* what, const TIdentifier& a, const TIdentifier& b) {
        Calls.push_back(std::string(what) + " " + StrToUtf8(a.Name()) + " " + StrToUtf8(b.Name()));
    }
    // The whole array makes one line with its names in array order. An empty array still leaves
    // the bare word, so the call stays visible.
    template <typename T>
    void AddAll(const char* what, const std::vector<T*>& objects) {
        std::string call = what;
        for (const T* o : objects) call += " " + StrToUtf8(o->Name());
        Calls.push_back(call);
    }
};

// A database with real role, user and file permission lists in a directory of its own, and
// recording stand-ins for the other object kinds.
class TTestSecurityDatabase : public TSecurityDatabase, public TIdentifier {
public:
    // The lists receive this object while it is still being built. They are declared after Holders
    // and Lock, so those exist before them and outlive them.
    explicit TTestSecurityDatabase(TString directory = TString())
        : FDirectory(std::move(directory)), FRoles(this, *this), FUsers(this, *this), FFiles(*this) {
        SetName(u"Demo");
    }

    TRecordingHolders Holders;
    std::vector<std::string> DroppedSessions;
    std::vector<std::pair<TString, TString>> Variables;
    TLock Lock;

    TString DatabaseName() const override { return Name(); }
    TString DatabaseDirectory() const override { return FDirectory; }
    TLock& CommandLock() override { return Lock; }
    std::vector<std::pair<TString, TString>> VariableValues() const override { return Variables; }
    TRoleList& Roles() override { return FRoles; }
    TUserList& Users() override { return FUsers; }
    TFilePermissionList& FilePermissions() override { return FFiles; }
    std::vector<TPermissionHolders*> PermissionHolders() override { return {&Holders}; }
    void DeleteUserSessions(const TUserArray& users) override {
        // Names are stored instead of pointers, so the entries stay readable after the users are
        // deleted.
        for (const TUser* u : users) DroppedSessions.push_back(StrToUtf8(u->Name()));
    }

private:
    TString FDirectory;
    TRoleList FRoles;
    TUserList FUsers;
    TFilePermissionList FFiles;
};

}  // namespace molvex::test

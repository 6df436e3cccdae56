#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "security/Role.h"
#include "security/User.h"

namespace molvex {

class TFileReader;
class TFileWriter;
class TSecurityDatabase;

// The users and roles allowed on one file of a database's file area. The name is the file's path
// relative to the area with "/" separators; users and roles are kept sorted by number, each once.
// An entry always restricts its file: one that lists nobody leaves the file to administrators.
class TFilePermission {
public:
    // The database resolves the user and role numbers of a loaded entry.
    explicit TFilePermission(TSecurityDatabase* database) : FDatabase(database) {}
    TFilePermission(const TFilePermission&) = delete;
    TFilePermission& operator=(const TFilePermission&) = delete;

    TSecurityDatabase* Database() const { return FDatabase; }
    const TString& FileName() const { return FFileName; }
    // Every "\" becomes "/".
    void SetFileName(TStringView fileName);
    const TUserArray& Users() const { return FUsers; }
    const TRoleArray& Roles() const { return FRoles; }
    size_t UserCount() const { return FUsers.size(); }
    size_t RoleCount() const { return FRoles.size(); }
    size_t Count() const { return FUsers.size() + FRoles.size(); }

    // nullptr when the index is out of range.
    TUser* GetUser(int index) const;
    TRole* GetRole(int index) const;

    void ClearUserRole();
    void InsertUserRole(const TUserArray& users, const TRoleArray& roles);
    void ClearUser() { FUsers.clear(); }
    void ClearRole() { FRoles.clear(); }
    // Each one not yet listed goes to its place by number; nullptr is skipped.
    void InsertUser(const TUserArray& users);
    void InsertRole(const TRoleArray& roles);
    void DeleteUser(const TUserArray& users);
    void DeleteRole(const TRoleArray& roles);
    bool CheckUser(const TUser* user) const;
    // False for no role.
    bool CheckRole(const TRole* role) const;

    // One entry: its name, then the sections "Users" and "Roles" (either order) up to "End".
    // Numbers that name no user or role of the database are read past.
    bool LoadFile(int32_t version, TFileReader& reader);
    void SaveFile(TFileWriter& writer) const;

private:
    TSecurityDatabase* FDatabase;
    TString FFileName;
    TUserArray FUsers;
    TRoleArray FRoles;
};

// One entry of Permissions/Files.tdat: the name, the numbers of its users and its roles, "End".
void WriteFilePermission(TFileWriter& writer, TStringView fileName, const std::vector<int32_t>& users,
                         const std::vector<int32_t>& roles);

}  // namespace molvex

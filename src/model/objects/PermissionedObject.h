#pragma once

#include <memory>

#include "command/Identifier.h"
#include "security/RolePermissionList.h"
#include "security/UserPermissionList.h"

namespace molvex {

class TFileWriter;
class TModelDatabase;

// A named, captioned object of a database that keeps a permission per role and per user and its
// contents in a file of its own: the objects of a permissioned list (scripts, texts, calculations).
// A family adds its contents, how its permissions are read, and its file's sections.
class TPermissionedObject : public TIdentifier {
public:
    explicit TPermissionedObject(TModelDatabase& database);
    ~TPermissionedObject() override;

    TModelDatabase& Database() const { return FDatabase; }
    TRolePermissionList& RolePermissions() const { return *FRolePermissions; }
    TUserPermissionList& UserPermissions() const { return *FUserPermissions; }

protected:
    // <folder>/<number>.<extension> under the database's directory.
    TString ObjectFile(TStringView folder, TStringView extension) const;
    // The role section, then the user section, of the object's file.
    void SavePermissions(TFileWriter& writer) const;

private:
    TModelDatabase& FDatabase;
    std::unique_ptr<TRolePermissionList> FRolePermissions;
    std::unique_ptr<TUserPermissionList> FUserPermissions;
};

}  // namespace molvex

/*
 * Gives an object one permission list for roles and one for users, builds the path of its file,
 * and writes both lists to that file, roles first.
 */
#include "model/objects/PermissionedObject.h"

#include "command/UtilObjectFile.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

TPermissionedObject::TPermissionedObject(TModelDatabase& database)
    : FDatabase(database),
      FRolePermissions(std::make_unique<TRolePermissionList>(*this, database)),
      FUserPermissions(std::make_unique<TUserPermissionList>(*this, database)) {}

TPermissionedObject::~TPermissionedObject() = default;

TString TPermissionedObject::ObjectFile(TStringView folder, TStringView extension) const {
    // The path uses the number, not the name, so a new name alone leaves it unchanged.
    return ObjectFileName(FDatabase.DatabaseDirectory() + u"/" + TString(folder), Number(), extension);
}

void TPermissionedObject::SavePermissions(TFileWriter& writer) const {
    FRolePermissions->SaveSection(writer);
    FUserPermissions->SaveSection(writer);
}

}  // namespace molvex

#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Permission/Role/RoleCommands.h"
#include "api/commands/Permission/User/UserCommands.h"
#include "api/commands/Table/TableCommands.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Parameter descriptions that several commands of the group declare.
inline constexpr char16_t kPermissionParameterTree[] = u"Name of the tree sum ([Tree].[Sum]).";

// The permission a setter gives: None, Read or Write.
inline TParameterDeclaration PermissionParameter(const char16_t* description) {
    return ObjectParameter(u"Permission", description);
}

// The fields of "Show Dimension Role Permissions" and its user form, after the role or user.
inline std::vector<TFieldDeclaration> DimensionPermissionFields(const THolderDeclaration& holder) {
    using FK = TFieldKind;
    return CaptionedFields({{holder.Name, FK::fkString, {}, holder.FieldDescription},
                            {u"Dimension", FK::fkString, {}, kDimensionFieldDimension}},
                           {{u"Fixed", FK::fkBoolean, {}, u"If 'True' the dimension cannot be changed."},
                            {u"Items", FK::fkInteger, {}, u"Number of dimension items for which permissions are set."},
                            {u"Permission", FK::fkString, {}, u"Dimension permissions of the actual user."}});
}

// The parameters of "Set Dimension Role Permission" and its user form: the dimensions, the
// permission, and the roles or users given it.
inline std::vector<TParameterDeclaration> SetDimensionPermissionParameters(const THolderDeclaration& holder,
                                                                           const char16_t* permission) {
    return {DimensionListParameter(), PermissionParameter(permission), HolderParameter(holder)};
}

// The parameters of "Set Table Role Permission" and its user form: the permission, the tables (every
// line counts, each a comma list), and the roles or users given it.
inline std::vector<TParameterDeclaration> SetTablePermissionParameters(const THolderDeclaration& holder,
                                                                       const char16_t* permission) {
    return {PermissionParameter(permission), TableLinesParameter(false), HolderParameter(holder)};
}

// The fields of "Show Table Role Permissions" and its user form.
inline std::vector<TFieldDeclaration> TablePermissionFields(const THolderDeclaration& holder,
                                                            const char16_t* permission) {
    using FK = TFieldKind;
    return CaptionedFields(
        {{holder.Name, FK::fkString, {}, holder.FieldDescription}, {u"Table", FK::fkString, {}, kTableFieldTable}},
        {{u"Permission", FK::fkString, {}, permission}});
}

// The fields of "Show Item Role Permissions" and its user form, after the role or user.
inline std::vector<TFieldDeclaration> ItemPermissionFields(const THolderDeclaration& holder) {
    return TreeItemFields({holder.Name, TFieldKind::fkString, {}, holder.FieldDescription});
}

// The parameters of "Set Item Role Permission" and its user form: the dimension, the sources, and
// the roles or users restricted to them.
inline std::vector<TParameterDeclaration> SetItemPermissionParameters(const THolderDeclaration& holder) {
    using PP = THttpCommandParameterProperty;
    return {DimensionParameter(), StringParameterWith(u"Item", {PP::ppUpper}, kItemParameterItem),
            StringParameterWith(u"Tree", {PP::ppUpper}, kPermissionParameterTree), HolderParameter(holder)};
}

// The parameters of "Show Item Role Permissions" and its user form.
inline std::vector<TParameterDeclaration> ShowItemPermissionParameters(const THolderDeclaration& holder) {
    using PP = THttpCommandParameterProperty;
    return {StringParameterWith(kDimensionKeyword, {PP::ppBrackets, PP::ppNeeded, PP::ppUpper},
                                kDimensionParameterDimension),
            HolderParameter(holder)};
}

}  // namespace molvex

/*
 * Builds the parameter list that the create and the edit of a role share. The edit argument picks
 * the default and the description of each flag and tells whether the role's name is a new or an
 * existing one. The worksheet parameter is the same in both.
 */
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

namespace {

// The default reaches a create alone: FlagParameter passes a null default for an edit, which is
// why the last sentences of the two texts differ.
const TFlagDeclaration kAdmin{u"Admin", u"False",
                              u"If 'True' the role has admin permissions. An admin role has also automatic "
                              u"'Designer' permissions. The default value is 'False'.",
                              u"If 'True' the role has admin permissions. An admin role has also automatic "
                              u"'Designer' permissions. Without it the current value is kept."};
const TFlagDeclaration kDesigner{u"Designer", u"False",
                                 u"If 'True' the role has designer permissions. It is able to design reports, but has "
                                 u"no special database permissions. The default value is 'False'.",
                                 u"If 'True' the role has designer permissions. It is able to design reports, but has "
                                 u"no special database permissions. Without it the current value is kept."};
const TFlagDeclaration kImport{u"Import", u"False",
                               u"If 'True' the role has the permission to import data ('Import Dimension', 'Import "
                               u"Table'...), independent of database permissions. The default value is 'False'.",
                               u"If 'True' the role has the permission to import data ('Import Dimension', 'Import "
                               u"Table'...), independent of database permissions. Without it the current value is "
                               u"kept."};

}  // namespace

std::vector<TParameterDeclaration> RoleParameters(bool edit) {
    // Listed in the order of their names: Admin, Designer, Import, Role, Worksheet.
    return {FlagParameter(kAdmin, edit), FlagParameter(kDesigner, edit), FlagParameter(kImport, edit),
            AccountParameter(u"Role", kRoleParameterRole, edit), WorksheetParameter()};
}

}  // namespace molvex

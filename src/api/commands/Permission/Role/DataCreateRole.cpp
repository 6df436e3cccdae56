#include "api/commands/Permission/Role/RoleCommands.h"
#include "database/Database.h"
#include "security/RoleList.h"

namespace molvex {

namespace {

void RunCreateRole(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Roles().CreateRole(command);
}

}  // namespace

const TCommandDeclaration& CreateRoleDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Create Role",
        .Group = u"Permission/Role",
        .Id = u"914BCBB1-7343-4134-974E-AE8358EDB564",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a role.",
        .Parameters =
            {
                FlagParameter(u"Admin", u"False",
                              u"If 'True' the role has admin permissions. An admin role has also automatic "
                              u"'Designer' permissions. The default value is 'False'."),
                FlagParameter(u"Designer", u"False",
                              u"If 'True' the role has designer permissions. It is able to design reports, but has "
                              u"no special database permissions. The default value is 'False'."),
                FlagParameter(u"Import", u"False",
                              u"If 'True' the role has the permission to import data ('Import Dimension', 'Import "
                              u"Table'...), independent of database permissions. The default value is 'False'."),
                {u"Role",
                 THttpCommandParameterKind::pkString,
                 {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                 nullptr,
                 nullptr,
                 kRoleParameterRole},
                WorksheetParameter(),
            },
        .FieldsOf = &ShowRoleDeclaration(),
        .Run = RunCreateRole,
    };
    return declaration;
}

}  // namespace molvex

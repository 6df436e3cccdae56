#include "api/commands/Permission/Role/RoleCommands.h"
#include "database/Database.h"
#include "security/RoleList.h"

namespace molvex {

namespace {

void RunEditRole(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Roles().EditRole(command);
}

}  // namespace

// A flag left out keeps the role's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditRoleDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Role",
        .Group = u"Permission/Role",
        .Id = u"1DD01B33-0937-439F-B43C-37D503354746",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a role.",
        .Parameters =
            {
                FlagParameter(u"Admin", nullptr,
                              u"If 'True' the role has admin permissions. An admin role has also automatic "
                              u"'Designer' permissions. Without it the current value is kept."),
                FlagParameter(u"Designer", nullptr,
                              u"If 'True' the role has designer permissions. It is able to design reports, but has "
                              u"no special database permissions. Without it the current value is kept."),
                FlagParameter(u"Import", nullptr,
                              u"If 'True' the role has the permission to import data ('Import Dimension', 'Import "
                              u"Table'...), independent of database permissions. Without it the current value is "
                              u"kept."),
                RoleParameter(),
                WorksheetParameter(),
            },
        .FieldsOf = &ShowRoleDeclaration(),
        .Run = RunEditRole,
    };
    return declaration;
}

}  // namespace molvex

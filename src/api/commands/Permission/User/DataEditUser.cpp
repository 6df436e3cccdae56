#include "api/commands/Permission/User/UserCommands.h"
#include "database/Database.h"
#include "security/UserList.h"

namespace molvex {

namespace {

void RunEditUser(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Users().EditUser(command);
}

}  // namespace

// A flag left out keeps the user's current value, so the flags declare no default and say so.
const TCommandDeclaration& EditUserDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit User",
        .Group = u"Permission/User",
        .Id = u"FB249546-2D2A-4088-975C-AFDE97B9741F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a user.",
        .Parameters =
            {
                FlagParameter(u"Active", nullptr,
                              u"If 'True' the user is active. Otherwise the user is not able to logon. Without it "
                              u"the current value is kept."),
                FlagParameter(u"Admin", nullptr,
                              u"If 'True' the user has admin permissions. An admin user has also automatic "
                              u"'Designer' permissions. Without it the current value is kept."),
                FlagParameter(u"Designer", nullptr,
                              u"If 'True' the user has designer permissions, i.e. is able to design reports, but "
                              u"has no special database permissions. Without it the current value is kept."),
                UserTextParameter(u"Domain", kUserParameterDomain),
                FlagParameter(u"Import", nullptr,
                              u"If 'True' the user has the permission to import data ('Import Dimension', 'Import "
                              u"Table'...), independent of database permissions. Without it the current value is "
                              u"kept."),
                FlagParameter(u"IndividualLog", nullptr,
                              u"If 'True' an individual log file is created for the user. Without it the current "
                              u"value is kept. The file name contains the database name, username and the date: "
                              u"Data_<Database>@<User>_YYYY_MM_DD.log."),
                UserTextParameter(u"Role", kUserParameterRole),
                UserParameter(),
                WorksheetParameter(),
            },
        .FieldsOf = &ShowUserDeclaration(),
        .Run = RunEditUser,
    };
    return declaration;
}

}  // namespace molvex

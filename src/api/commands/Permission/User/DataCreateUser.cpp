#include "api/commands/Permission/User/UserCommands.h"
#include "database/Database.h"
#include "security/UserList.h"

namespace molvex {

namespace {

void RunCreateUser(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Users().CreateUser(command);
}

}  // namespace

const TCommandDeclaration& CreateUserDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Create User",
        .Group = u"Permission/User",
        .Id = u"74F7E04F-1934-4346-AB14-96C7CCE0DD38",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a user.",
        .Parameters =
            {
                FlagParameter(u"Active", u"True",
                              u"If 'True' the user is active. Otherwise the user is not able to logon. The default "
                              u"value is 'True'."),
                FlagParameter(u"Admin", u"False",
                              u"If 'True' the user has admin permissions. An admin user has also automatic "
                              u"'Designer' permissions. The default value is 'False'."),
                FlagParameter(u"Designer", u"False",
                              u"If 'True' the user has designer permissions, i.e. is able to design reports, but "
                              u"has no special database permissions. The default value is 'False'."),
                UserTextParameter(u"Domain", kUserParameterDomain),
                FlagParameter(u"Import", u"False",
                              u"If 'True' the user has the permission to import data ('Import Dimension', 'Import "
                              u"Table'...), independent of database permissions. The default value is 'False'."),
                FlagParameter(u"IndividualLog", u"False",
                              u"If 'True' an individual log file is created for the user. The default value is "
                              u"'False'. The file name contains the database name, username and the date: "
                              u"Data_<Database>@<User>_YYYY_MM_DD.log."),
                {u"Password", PK::pkString, {PP::ppUnique}, nullptr, nullptr, kUserParameterPassword},
                UserTextParameter(u"Role", kUserParameterRole),
                {u"User",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                 nullptr,
                 nullptr,
                 kUserParameterUser},
                WorksheetParameter(),
            },
        .FieldsOf = &ShowUserDeclaration(),
        .Run = RunCreateUser,
    };
    return declaration;
}

}  // namespace molvex

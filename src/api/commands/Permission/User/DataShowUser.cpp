/*
 * Declares the command that shows one user and defines the user record. The create, edit and copy
 * of a user point to this declaration for the fields of their answers, so a field added or renamed
 * here changes what they declare as well.
 */
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

namespace {

// The user record, which every command of the group that answers with a user writes.
std::vector<TFieldDeclaration> UserFields() {
    using FK = TFieldKind;
    // Beyond what a role's record holds, a user has Active, Fixed, Domain, Role and IndividualLog.
    // The password is not among the fields.
    return {
        {u"User", FK::fkString, {}, u"Name of the user."},
        {u"Active",
         FK::fkBoolean,
         {},
         u"If 'True' the user is active and can connect. It can be set with the command 'Edit User'."},
        {u"Admin", FK::fkBoolean, {}, u"If 'True' the user has admin permissions."},
        {u"Designer", FK::fkBoolean, {}, u"If 'True' the user has designer permissions."},
        {u"Import", FK::fkBoolean, {}, u"If 'True' the user has import permissions."},
        {u"Fixed", FK::fkBoolean, {}, u"If 'True' the user cannot be changed ('Sys' or 'SysTech')."},
        {u"Domain", FK::fkString, {}, u"Domain of the user."},
        {u"Role", FK::fkString, {}, u"Role of the user."},
        {u"IndividualLog",
         FK::fkBoolean,
         {},
         u"If 'True' the user has an individual log file. The file name contains the database name, username and "
         u"the date: Data_<Database>@<User>_YYYY_MM_DD.log."},
        {u"Worksheet", FK::fkString, {}, u"Start worksheet of the user."},
    };
}

}  // namespace

const TCommandDeclaration& ShowUserDeclaration() {
    // UserFields runs once, when the first caller builds the static; the declaration then stays at
    // one address for those that point to it.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show User", u"Permission/User", u"55FB935A-AD2F-4928-8CF3-A696CB22F1BC", u"Shows a user.",
                        {UserParameter()}, UserFields(), RunShowUser, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

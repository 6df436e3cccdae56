/*
 * Builds the parameter list that creating and editing a user have in common. One flag, edit,
 * decides three things: which description a Boolean setting shows, whether a password is taken,
 * and whether the user must exist already. The settings kept as constants at the top go through
 * FlagParameter, the text settings through TextParameter.
 */
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

namespace {

// Each flag carries its default and two descriptions: the first states that default and suits a
// new user, the second says that the current value is kept and suits an edit. A change to the
// meaning of a flag has to be made in both. This is the one flag here that defaults to True.
const TFlagDeclaration kActive{
    u"Active", u"True",
    u"If 'True' the user is active. Otherwise the user is not able to logon. The default value is 'True'.",
    u"If 'True' the user is active. Otherwise the user is not able to logon. Without it the current value is "
    u"kept."};
const TFlagDeclaration kAdmin{u"Admin", u"False",
                              u"If 'True' the user has admin permissions. An admin user has also automatic "
                              u"'Designer' permissions. The default value is 'False'.",
                              u"If 'True' the user has admin permissions. An admin user has also automatic "
                              u"'Designer' permissions. Without it the current value is kept."};
const TFlagDeclaration kDesigner{u"Designer", u"False",
                                 u"If 'True' the user has designer permissions, i.e. is able to design reports, but "
                                 u"has no special database permissions. The default value is 'False'.",
                                 u"If 'True' the user has designer permissions, i.e. is able to design reports, but "
                                 u"has no special database permissions. Without it the current value is kept."};
const TFlagDeclaration kImport{u"Import", u"False",
                               u"If 'True' the user has the permission to import data ('Import Dimension', 'Import "
                               u"Table'...), independent of database permissions. The default value is 'False'.",
                               u"If 'True' the user has the permission to import data ('Import Dimension', 'Import "
                               u"Table'...), independent of database permissions. Without it the current value is "
                               u"kept."};
const TFlagDeclaration kIndividualLog{
    u"IndividualLog", u"False",
    u"If 'True' an individual log file is created for the user. The default value is 'False'. The file name "
    u"contains the database name, username and the date: Data_<Database>@<User>_YYYY_MM_DD.log.",
    u"If 'True' an individual log file is created for the user. Without it the current value is kept. The file "
    u"name contains the database name, username and the date: Data_<Database>@<User>_YYYY_MM_DD.log."};

// A text setting of a user: once, brackets removed.
TParameterDeclaration TextParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    // The two null pointers leave the optional members unset; the language parameter of the
    // scripts, for example, uses the second one for its list of permitted values.
    return {name, THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, description};
}

}  // namespace

std::vector<TParameterDeclaration> UserParameters(bool edit) {
    // The list stands in alphabetical order, and the later additions keep it: Password, Role and
    // User follow IndividualLog. A new user gets ten parameters, an edit nine.
    std::vector<TParameterDeclaration> parameters{
        FlagParameter(kActive, edit),   FlagParameter(kAdmin, edit),
        FlagParameter(kDesigner, edit), TextParameter(u"Domain", kUserParameterDomain),
        FlagParameter(kImport, edit),   FlagParameter(kIndividualLog, edit)};
    // A new user takes its password here; an edit never does: "Edit User Password" sets it.
    if (!edit) parameters.push_back(PasswordParameter());
    parameters.push_back(TextParameter(u"Role", kUserParameterRole));
    // With edit set this is the same parameter as UserParameter(), which names an existing user;
    // without it the name is that of the user to be created.
    parameters.push_back(AccountParameter(u"User", kUserParameterUser, edit));
    parameters.push_back(WorksheetParameter());
    return parameters;
}

}  // namespace molvex

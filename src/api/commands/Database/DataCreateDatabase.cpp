/*
 * Declares the command that creates a database and hands the whole request to
 * DatabaseList().CreateDatabase. No database is passed to the run, since the named one does not
 * exist yet. No parameter is read here either; the list gets them through the command.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

void RunCreateDatabase(TDataCommand& command) { DatabaseList().CreateDatabase(command); }

}  // namespace

const TCommandDeclaration& CreateDatabaseDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // Show Database's declaration is passed by address where other commands give a field list, so
    // no fields are written out here. Its function runs during this initialization and must not
    // call back into this one, because entering a static's initialization again is undefined in
    // C++.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kSysTechNeeded), u"Create Database", u"Database",
        u"A582A2C4-9549-4C0D-A734-0DA6E285FE44", u"Creates a database.",
        {{u"AdminPassword", PK::pkString, {PP::ppUnique}, nullptr, nullptr, u"Password for the 'Admin' user."},
         {u"Catalog", PK::pkBoolean, {PP::ppUnique}, u"False", nullptr, kDatabaseParameterCatalog},
         {u"CreateAdmin",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' the 'Admin' user is created. The default value is 'False'."},
         {u"CreateDirectory",
          PK::pkBoolean,
          {PP::ppUnique},
          u"False",
          nullptr,
          u"If 'True' and the directory does not exist, then the directory is created. The default "
          u"value is 'False'."},
         {u"Database",
          PK::pkString,
          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
          nullptr,
          nullptr,
          u"Name of the database ([Database])."},
         DirectoryParameter(),
         {u"OffsetMonth", PK::pkInteger, {PP::ppUnique}, u"1", nullptr, kDatabaseParameterOffsetMonth}},
        &ShowDatabaseDeclaration(), RunCreateDatabase);
    return declaration;
}

}  // namespace molvex

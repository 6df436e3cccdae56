/*
 * Declares the command that changes a database's settings; its run is defined elsewhere, and the
 * declaration of Show Database Settings stands in place of a field list.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

namespace {

// Texts, although OffsetMonth is an integer. The declaration is given the list's address, so the
// list has to live as long as the declaration; as a plain local of the function it would be gone
// after the first call.
const TStringList kOffsetMonths = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12"};

}  // namespace

const TCommandDeclaration& EditDatabaseSettingsDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // Only OffsetMonth passes an allowed list; for the others that place is null. Its default, 1,
    // is in the list, and a change to either has to keep it so.
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(), u"Edit Database Settings", u"Database", u"803A41A0-9565-44DE-B7B2-749CB8C036E2",
        u"Edits the database settings. The settings are saved in the control file of the database "
        u"(Control.txt).",
        {{u"Catalog", PK::pkBoolean, {PP::ppUnique}, u"False", nullptr, kDatabaseParameterCatalog},
         {u"OffsetMonth", PK::pkInteger, {PP::ppUnique}, u"1", &kOffsetMonths, kDatabaseParameterOffsetMonth},
         {u"SaveEnabled",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' the database can be saved. The default value is 'True'. This is a temporary value "
          u"that is not saved in the database settings."},
         {u"WebDirectory",
          PK::pkString,
          {PP::ppBrackets, PP::ppTrim, PP::ppUnique},
          nullptr,
          nullptr,
          kDatabaseFieldWebDirectory}},
        &ShowDatabaseSettingsDeclaration(), RunEditDatabaseSettings);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the command that shows the four settings of the active database;
 * RunShowDatabaseSettings writes the values, and "Edit Database Settings" answers through that
 * same run.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& ShowDatabaseSettingsDeclaration() {
    using FK = TFieldKind;
    // The run writes its values without names, in the order Catalog, OffsetMonth, SaveEnabled,
    // WebDirectory. The fields must keep that order, or a value would appear under the wrong
    // field.
    static const TCommandDeclaration declaration =
        CommandDeclaration(ReadAccess(kActiveDatabaseNeeded, {THttpCommandProperty::cpNoParameters}),
                           u"Show Database Settings", u"Database", u"9C483DE1-3B71-41D9-961F-02E6A025DD56",
                           u"Shows the database settings. It can be changed with the 'Edit Database Settings' command. "
                           u"The settings are saved in the control file of the database (Control.txt).",
                           {},
                           {{u"Catalog", FK::fkBoolean, {}, kDatabaseFieldCatalog},
                            {u"OffsetMonth", FK::fkInteger, {}, kDatabaseFieldOffsetMonth},
                            {u"SaveEnabled", FK::fkBoolean, {}, kDatabaseFieldSaveEnabled},
                            {u"WebDirectory", FK::fkString, {}, kDatabaseFieldWebDirectory}},
                           RunShowDatabaseSettings);
    return declaration;
}

}  // namespace molvex

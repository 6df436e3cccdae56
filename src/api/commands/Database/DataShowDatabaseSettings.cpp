#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

const TCommandDeclaration& ShowDatabaseSettingsDeclaration() {
    using FK = TFieldKind;
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Database Settings",
        .Group = u"Database",
        .Id = u"9C483DE1-3B71-41D9-961F-02E6A025DD56",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnSysTechOrAdmin, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoParameters},
        .Description =
            u"Shows the database settings. It can be changed with the 'Edit Database Settings' command. "
            u"The settings are saved in the control file of the database (Control.txt).",
        .Fields = {{u"Catalog", FK::fkBoolean, {}, kDatabaseFieldCatalog},
                   {u"OffsetMonth", FK::fkInteger, {}, kDatabaseFieldOffsetMonth},
                   {u"SaveEnabled", FK::fkBoolean, {}, kDatabaseFieldSaveEnabled},
                   {u"WebDirectory", FK::fkString, {}, kDatabaseFieldWebDirectory}},
        .RunDatabase = RunShowDatabaseSettings,
    };
    return declaration;
}

}  // namespace molvex

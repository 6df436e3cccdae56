/*
 * Answers a command with the server's change history, which is compiled in as a constant table.
 * The run function flattens the nested table into two-column records: a header row for a version,
 * then one row for each of its changes. The declaration at the end ties this function to the
 * command's name, parameter and fields, and is built once on first use.
 */
#include <initializer_list>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

struct TVersionChanges {
    const char16_t* Version;
    // The strings live in a backing array that the list only points to. It lasts as long as the
    // table because the entries are brace-initialised in place at namespace scope; a list copied
    // out of a local one would dangle.
    std::initializer_list<const char16_t*> Changes;
};

// Newest first.
const TVersionChanges kVersionHistory[] = {
    {u"5.1.2",
     {u"Field 'DocumentaionUrl' added to commands 'Show Database Command' and 'Show Database Commands'.",
      u"Command 'Show Database Command Sample' removed."}},
    {u"5.1.1", {u"Sys and SysTech passwords are saved as hashes in the control file."}},
    {u"5.1.0",
     {u"Command 'Show Version Info' added.",
      u"Version info added for commands, parameters, fields and visual commands.", u"Cookie connect via CSRF added."}},
};

// The values of a record are written in the order of the declared fields, Header and then Text, so
// a change to one order needs the same change to the other.
void RunShowVersionInfo(TDataCommand& command) {
    command.Guarded(u"782A528F-C559-446B-B0C9-81C06E3340EF", [&] {
        const bool latest = command.Bool(u"Latest");
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (const TVersionChanges& version : kVersionHistory) {
            command.WriteBoolean(true);
            command.WriteString(version.Version);
            // Header rows count as records too: 5.1.2 with its two changes gives 3, and the whole
            // table gives 3 + 2 + 4 = 9.
            ++records;
            for (const char16_t* change : version.Changes) {
                command.WriteBoolean(false);
                command.WriteString(change);
                ++records;
            }
            // Stops after the first entry, which is the latest only while the table stays sorted
            // newest first.
            if (latest) break;
        }
        command.EndRecords(records);
    });
}

}  // namespace

const TCommandDeclaration& ShowVersionInfoDeclaration() {
    using PP = THttpCommandParameterProperty;
    using FK = TFieldKind;
    static const TCommandDeclaration declaration{
        .Name = u"Show Version Info",
        .Group = u"System",
        .Id = u"A9C185EE-D8EF-47CC-B01F-3EF1D4B6FB2D",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {},
        .Description = u"Shows system infos of the server.",
        .VersionInfo = kAddedV510,
        .Parameters = {{u"Latest",
                        THttpCommandParameterKind::pkBoolean,
                        {PP::ppUnique},
                        u"False",
                        nullptr,
                        u"If 'True' only the latest changes of the server are shown. The default value is 'False'."}},
        .Fields = {{u"Header", FK::fkBoolean, {}, u"If 'True' the text shows the version number."},
                   {u"Text", FK::fkString, {}, u"Shows the changes of the server."}},
        .Run = RunShowVersionInfo,
    };
    return declaration;
}

}  // namespace molvex

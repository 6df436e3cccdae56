#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"

namespace molvex {

namespace {

void RunShowDatabaseCommand(TDataCommand& command) {
    ShowDescribedCommand(command, u"3BE320FE-A094-4DAC-B870-C4911F92E141", [&](TDataCommand& described) {
        WriteCommandDescription(command, described);
        return 1;
    });
}

}  // namespace

const TCommandDeclaration& ShowDatabaseCommandDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration{
        .Name = u"Show Database Command",
        .Group = u"Database/Command",
        .Id = u"BC49F4D5-4BA5-4F3C-9547-EFE48F26B02B",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {THttpCommandNeeded::cnUid},
        .Description = u"Shows a database command.",
        .Parameters = {DescribedCommandParameter(true)},
        .Fields = {{u"Kind", FK::fkString, {}, kCommandKindDescription},
                   {u"Needed", FK::fkString, {}, kCommandNeededDescription},
                   {u"Properties", FK::fkString, {}, kCommandPropertiesDescription},
                   {u"Description", FK::fkString, {}, kCommandDescriptionDescription},
                   {u"DocumentationUrl", FK::fkString, {}, kCommandDocumentationUrlDescription, kAddedV512},
                   {u"VersionInfo", FK::fkString, {}, kCommandVersionInfoDescription, kAddedV510}},
        .Run = RunShowDatabaseCommand,
    };
    return declaration;
}

}  // namespace molvex

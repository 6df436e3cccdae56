/*
 * Declares the command that describes another command, and answers with that command's kind,
 * needs, properties and documentation.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"

namespace molvex {

namespace {

// Two requests meet here: command is the one being answered, described stands for the command
// asked about. Swapping them in WriteCommandDescription would describe the wrong one.
void RunShowDatabaseCommand(TDataCommand& command) {
    ShowDescribedCommand(command, u"3BE320FE-A094-4DAC-B870-C4911F92E141", [&](TDataCommand& described) {
        WriteCommandDescription(command, described);
        return 1;
    });
}

}  // namespace

const TCommandDeclaration& ShowDatabaseCommandDeclaration() {
    using FK = TFieldKind;
    // ServerAccess takes no database lock, and cnUid is the one need stated. The last two fields
    // carry version markers, and the list is not sorted by them: DocumentationUrl, marked
    // kAddedV512, precedes VersionInfo, marked kAddedV510.
    static const TCommandDeclaration declaration =
        CommandDeclaration(ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}),
                           u"Show Database Command", u"Database/Command", u"BC49F4D5-4BA5-4F3C-9547-EFE48F26B02B",
                           u"Shows a database command.", {DescribedCommandParameter(true)},
                           {{u"Kind", FK::fkString, {}, kCommandKindDescription},
                            {u"Needed", FK::fkString, {}, kCommandNeededDescription},
                            {u"Properties", FK::fkString, {}, kCommandPropertiesDescription},
                            {u"Description", FK::fkString, {}, kCommandDescriptionDescription},
                            {u"DocumentationUrl", FK::fkString, {}, kCommandDocumentationUrlDescription, kAddedV512},
                            {u"VersionInfo", FK::fkString, {}, kCommandVersionInfoDescription, kAddedV510}},
                           RunShowDatabaseCommand);
    return declaration;
}

}  // namespace molvex

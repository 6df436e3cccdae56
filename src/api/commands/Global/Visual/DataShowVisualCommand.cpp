/*
 * Answers with the description of one visual command, named by the Command parameter. The run
 * creates the item, writes the field part and then a single record, using the field list and the
 * writer shared with the listing of all visual commands.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Visual/VisualCommands.h"

namespace molvex {

namespace {

void RunShowVisualCommand(TDataCommand& command) {
    command.Guarded(u"CB9A4AC6-F016-42EB-883A-0D8785089871", [&] {
        const std::unique_ptr<TVisualItem> item = CreateDescribedVisualItem(command);
        // CreateDescribedVisualItem has already written the error, and returning before
        // WriteFieldsPart keeps fields and records out of that answer.
        if (!item) return;
        command.WriteFieldsPart();
        command.InitRecords();
        WriteVisualItemDescription(command, *item);
        command.EndRecords(1);
    });
}

}  // namespace

const TCommandDeclaration& ShowVisualCommandDeclaration() {
    static const TCommandDeclaration declaration =
        CommandDeclaration(ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}), u"Show Visual Command",
                           u"Global/Visual", u"2F0D6B1E-8C47-4A39-9E55-71B3C4A0D2E6", u"Shows a visual command.",
                           {VisualCommandParameter()}, VisualCommandFields(), RunShowVisualCommand);
    return declaration;
}

}  // namespace molvex

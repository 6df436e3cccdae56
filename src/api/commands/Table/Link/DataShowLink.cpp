/*
 * Declares the command that shows one link. Create Link and Edit Link pass this declaration's
 * address for their answers.
 */
#include "api/commands/Table/Link/LinkCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

void ShowLink(TDatabase& database, TDataCommand& command) {
    // The name is read inside the guarded lambda, so the guard covers that step too.
    command.Guarded(u"5C2E8A41-7D3B-4F69-9A0E-1B6D4C8F2E73",
                    [&] { database.Links().ShowLink(command.Input().ValueByName(u"LINK"), command); });
}

}  // namespace

const TCommandDeclaration& ShowLinkDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Link", u"Table/Link", u"8F4A1D6B-2C7E-4B93-A5D0-E3F9C1B7A284", u"Shows a link.",
                        {LinkParameter()}, LinkFields(), ShowLink);
    return declaration;
}

}  // namespace molvex

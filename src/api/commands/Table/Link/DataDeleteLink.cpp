/*
 * Declares the administrator's command that deletes links, handing all the given names to the link
 * list.
 */
#include "api/commands/Table/Link/LinkCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

// The list guards the operation itself.
void DeleteLink(TDatabase& database, TDataCommand& command) {
    // Texts collects the Link values, so several links go to the list in one call.
    database.Links().DeleteLink(command.Texts(u"Link"), command);
}

}  // namespace

const TCommandDeclaration& DeleteLinkDeclaration() {
    using PP = THttpCommandParameterProperty;
    // Link is needed but not unique, which allows several names.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Link", u"Table/Link", u"C7D25B3A-8E1F-4A64-9B2C-5F0E3D7A1C98", u"Deletes one or multiple links.",
        {TableStringParameter(u"Link", {PP::ppNeeded, PP::ppUpper}, kLinkParameterLink)}, DeleteLink,
        kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

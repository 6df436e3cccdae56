#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/Link/LinkCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

constexpr char16_t kLinkKeyword[] = u"Link";

// FIND, SORT and MAXRECORDS over the links, each answered with the record of "Show Link".
void ShowLinks(TDatabase& database, TDataCommand& command) {
    ShowRecords(database.Links(), command, u"B4D7E1A9-3C6F-4B28-9E05-A8F2C7D16B3E");
}

}  // namespace

const TCommandDeclaration& ShowLinksDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Links", u"Table/Link", u"6D8F2A3C-E9B1-4F75-A0C4-3B7E5D1F8A96", u"Shows the links.",
                        ListingParameters(ObjectSortDescription<kLinkKeyword>()), &ShowLinkDeclaration(), ShowLinks);
    return declaration;
}

}  // namespace molvex

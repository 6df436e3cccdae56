#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/Link/LinkCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

const char16_t kSortLinks[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Link]/[Name], [Caption1], "
    u"[Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], [Caption8], [Caption9], "
    u"[Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. [Caption1].[Ascending]";

// FIND, SORT and MAXRECORDS over the links, each answered with the record of "Show Link".
void ShowLinks(TDatabase& database, TDataCommand& command) {
    ShowRecords(database.Links(), command, u"B4D7E1A9-3C6F-4B28-9E05-A8F2C7D16B3E");
}

}  // namespace

const TCommandDeclaration& ShowLinksDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Links", u"Table/Link", u"6D8F2A3C-E9B1-4F75-A0C4-3B7E5D1F8A96", u"Shows the links.",
                        ListingParameters(kSortLinks), &ShowLinkDeclaration(), ShowLinks);
    return declaration;
}

}  // namespace molvex

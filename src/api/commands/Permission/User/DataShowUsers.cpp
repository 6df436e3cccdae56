#include "api/commands/ListingDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

namespace {

const char16_t kSortUsers[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [User]/[Name], "
    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
    u"[Caption1].[Ascending]";

}  // namespace

const TCommandDeclaration& ShowUsersDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Users", u"Permission/User", u"9A0EA023-2344-4471-9FE0-33A61B9461CB", u"Shows the users.",
                        ListingParameters(kSortUsers), &ShowUserDeclaration(), RunShowUsers, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

#include "api/commands/ListingDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

namespace {

const char16_t kSortRoles[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Role]/[Name], "
    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
    u"[Caption1].[Ascending]";

}  // namespace

const TCommandDeclaration& ShowRolesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Roles", u"Permission/Role", u"74470D62-946A-408B-A4EA-05A8649448D8", u"Shows the roles.",
                        ListingParameters(kSortRoles), &ShowRoleDeclaration(), RunShowRoles, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

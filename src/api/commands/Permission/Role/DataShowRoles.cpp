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
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Roles",
        .Group = u"Permission/Role",
        .Id = u"74470D62-946A-408B-A4EA-05A8649448D8",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the roles.",
        .Parameters = ListingParameters(kSortRoles),
        .FieldsOf = &ShowRoleDeclaration(),
        .RunDatabase = RunShowRoles,
    };
    return declaration;
}

}  // namespace molvex

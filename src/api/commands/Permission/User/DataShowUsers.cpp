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
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Users",
        .Group = u"Permission/User",
        .Id = u"9A0EA023-2344-4471-9FE0-33A61B9461CB",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the users.",
        .Parameters = ListingParameters(kSortUsers),
        .FieldsOf = &ShowUserDeclaration(),
        .RunDatabase = RunShowUsers,
    };
    return declaration;
}

}  // namespace molvex

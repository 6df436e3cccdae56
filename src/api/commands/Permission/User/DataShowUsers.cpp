/*
 * Declares the command that lists the user accounts, with the fields of the command for a single
 * user, so that both answer with the same record.
 */
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/User/UserCommands.h"

namespace molvex {

namespace {

// A named array, because a string literal cannot be a template argument.
constexpr char16_t kUserKeyword[] = u"User";

}  // namespace

const TCommandDeclaration& ShowUsersDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Users", u"Permission/User", u"9A0EA023-2344-4471-9FE0-33A61B9461CB", u"Shows the users.",
                        ListingParameters(ObjectSortDescription<kUserKeyword>()), &ShowUserDeclaration(), RunShowUsers,
                        kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

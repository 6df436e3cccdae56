/*
 * Declares the command that lists the roles, pairing the common listing parameters with the record
 * of ShowRoleDeclaration.
 */
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Permission/AccountRuns.h"
#include "api/commands/Permission/Role/RoleCommands.h"

namespace molvex {

namespace {

// A named array, since a string literal itself cannot be the template argument of
// ObjectSortDescription.
constexpr char16_t kRoleKeyword[] = u"Role";

}  // namespace

const TCommandDeclaration& ShowRolesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Roles", u"Permission/Role", u"74470D62-946A-408B-A4EA-05A8649448D8", u"Shows the roles.",
                        ListingParameters(ObjectSortDescription<kRoleKeyword>()), &ShowRoleDeclaration(), RunShowRoles,
                        kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

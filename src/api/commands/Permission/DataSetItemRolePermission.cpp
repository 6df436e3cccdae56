/*
 * Declares the command that sets item permissions for roles; its run answers with a plain Ok, not
 * with a record count.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& SetItemRolePermissionDeclaration() {
    static const TCommandDeclaration declaration = SetItemPermissionDeclaration<kRoleHolder>(
        u"Set Item Role Permission", u"63FEBCF5-97C6-4517-B5A4-54056193362F", u"Sets the item permissions for a role.");
    return declaration;
}

}  // namespace molvex

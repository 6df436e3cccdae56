/*
 * Declares the user form of setting dimension permissions; kUserHolder makes the shared run read
 * the user lines and call the user setter.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& SetDimensionUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = SetDimensionPermissionDeclaration<kUserHolder>(
        u"Set Dimension User Permission", u"64C1EF6B-9C2F-4768-B644-03850320C6B3",
        u"Sets the dimension permissions for a user.",
        u"Dimension permissions of the user: [None], [Read] or [Write].");
    return declaration;
}

}  // namespace molvex

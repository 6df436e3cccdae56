/*
 * Declares the user form of setting table permissions; apart from the texts, only the holder
 * kUserHolder sets it apart from the role form.
 */
#include "api/commands/Permission/ObjectPermissionDeclarations.h"

namespace molvex {

const TCommandDeclaration& SetTableUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = SetTablePermissionDeclaration<kUserHolder>(
        {u"Set Table User Permission", u"CF4D2109-9EF2-47CC-885C-2FBD02C17395",
         u"Sets the table permissions for a user.", u"Table permissions of the user: [None], [Read] or [Write]."});
    return declaration;
}

}  // namespace molvex

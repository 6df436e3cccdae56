/*
 * Declares the user form of setting item permissions, which reads a dimension, accounts, trees and
 * items from the lines.
 */
#include "api/commands/Permission/DimensionPermissionRuns.h"

namespace molvex {

const TCommandDeclaration& SetItemUserPermissionDeclaration() {
    static const TCommandDeclaration declaration = SetItemPermissionDeclaration<kUserHolder>(
        u"Set Item User Permission", u"39821869-A377-45BB-8DD0-4109601A1A28", u"Sets the item permissions for a user.");
    return declaration;
}

}  // namespace molvex

/*
 * Declares the administrators' command that lists the users and roles with permissions on a file.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Permission/FilePermissionRuns.h"

namespace molvex {

const TCommandDeclaration& ShowFilePermissionsDeclaration() {
    // A record has two values, Kind before Name; RunShowFilePermissions has to write them in this
    // order.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show File Permissions", u"Permission", u"CE86A4A1-F512-435C-90AA-1DB01AD0EF39",
                        u"Shows the file permissions.", {FileParameter()},
                        {{u"Kind", TFieldKind::fkString, {}, u"Kind of the file permissions: User or Role."},
                         {u"Name", TFieldKind::fkString, {}, u"Username or role name."}},
                        RunShowFilePermissions, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Database/Connection/ConnectionCommands.h"

namespace molvex::connection_fields {

const char16_t kAdmin[] = u"If 'True' the connected user has admin permissions.";
const char16_t kClientIpHash[] = u"Hash of the client IP address.";
const char16_t kClientUserAgentHash[] = u"Hash of the client user agent.";
const char16_t kDatabase[] = u"Name of the connected database.";
const char16_t kDesigner[] = u"If 'True' the connected user has designer permissions.";
const char16_t kFixed[] = u"If 'True' the connected user cannot be changed ('Sys' or 'SysTech').";
const char16_t kImport[] =
    u"If 'True' the connected user has the permission to import data ('Import Dimension', 'Import Table'...), "
    u"independent of database permissions.";
const char16_t kServerHost[] = u"Ip address of the server.";
const char16_t kServerPort[] = u"Port of the server.";
const char16_t kSys[] = u"'True' if user is 'Sys'.";
const char16_t kSysTech[] = u"'True' if user is 'SysTech'.";
const char16_t kUid[] = u"Unique ID, to identify the connection which is used for subsequent commands.";
const char16_t kUser[] = u"Name of the connected user.";

}  // namespace molvex::connection_fields

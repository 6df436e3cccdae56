/*
 * Lists connections, narrowed by database, search text and a record limit. The run copies these
 * three parameters into TShowConnectionsOptions. The connection list then gets the options and the
 * command and does the rest.
 */
#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunShowConnections(TDataCommand& command) {
    TShowConnectionsOptions options;
    options.Database = command.Text(u"Database");
    // Find and MaxRecords are copied only when given, so an absent one leaves the option's initial
    // value and does not turn into an empty text or 0.
    if (command.Given(u"Find")) options.Find = command.Text(u"Find");
    if (command.Given(u"MaxRecords")) options.MaxRecords = command.Integer(u"MaxRecords");
    ConnectionList().ShowConnections(options, command);
}

}  // namespace

const TCommandDeclaration& ShowConnectionsDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    // Needs kAdminCommandNeeded, where Show Connection asks only for cnUid. True adds Last after
    // Database, 14 fields in all.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, kAdminCommandNeeded), u"Show Connections", u"Database/Connection",
        u"D0B45E72-91C8-4A3F-B6E1-7C2F9A8D4E53", u"Shows the connections.",
        {
            {u"Database",
             PK::pkString,
             {PP::ppUnique, PP::ppUpper},
             nullptr,
             nullptr,
             u"Name of the database ([Database])."},
            {u"Find",
             PK::pkString,
             {PP::ppUnique, PP::ppUpper},
             nullptr,
             nullptr,
             u"Value to search for in username, UDI, database name, last datetime, client agent, client ip, "
             u"server host and server port."},
            MaxRecordsParameter(),
        },
        SessionFields(true), RunShowConnections);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunShowConnections(TDataCommand& command) { ConnectionList().ShowConnections(command); }

}  // namespace

const TCommandDeclaration& ShowConnectionsDeclaration() {
    using namespace connection_fields;
    using FK = TFieldKind;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Connections",
        .Group = u"Database/Connection",
        .Id = u"D0B45E72-91C8-4A3F-B6E1-7C2F9A8D4E53",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the connections.",
        .Parameters =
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
                {u"MaxRecords",
                 PK::pkInteger,
                 {PP::ppUnique},
                 u"500000",
                 nullptr,
                 u"Maximum number of records to be returned. The default value is 500000."},
            },
        .Fields =
            {
                {u"User", FK::fkString, {}, kUser},
                {u"Uid", FK::fkString, {}, kUid},
                {u"Database", FK::fkString, {}, kDatabase},
                {u"Last", FK::fkString, {}, u"Last contact with the connection."},
                {u"ClientUserAgentHash", FK::fkString, {}, kClientUserAgentHash},
                {u"ClientIpHash", FK::fkString, {}, kClientIpHash},
                {u"ServerHost", FK::fkString, {}, kServerHost},
                {u"ServerPort", FK::fkInteger, {}, kServerPort},
                {u"Sys", FK::fkBoolean, {}, kSys},
                {u"SysTech", FK::fkBoolean, {}, kSysTech},
                {u"Admin", FK::fkBoolean, {}, kAdmin},
                {u"Designer", FK::fkBoolean, {}, kDesigner},
                {u"Import", FK::fkBoolean, {}, kImport},
                {u"Fixed", FK::fkBoolean, {}, kFixed},
            },
        .Run = RunShowConnections,
    };
    return declaration;
}

}  // namespace molvex

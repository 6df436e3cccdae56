#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunShowConnection(TDataCommand& command) { ConnectionList().ShowConnection(command); }

}  // namespace

const TCommandDeclaration& ShowConnectionDeclaration() {
    using namespace connection_fields;
    using FK = TFieldKind;
    static const TCommandDeclaration declaration{
        .Name = u"Show Connection",
        .Group = u"Database/Connection",
        .Id = u"6A1F8C34-2E9D-4B75-93C0-E5D7A2B4F186",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {THttpCommandNeeded::cnUid},
        .Properties = {THttpCommandProperty::cpNoParameters},
        .Description = u"Shows the active connection.",
        .Fields =
            {
                {u"User", FK::fkString, {}, kUser},
                {u"Uid", FK::fkString, {}, kUid},
                {u"Database", FK::fkString, {}, kDatabase},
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
        .Run = RunShowConnection,
    };
    return declaration;
}

}  // namespace molvex

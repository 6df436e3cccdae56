/*
 * Answers with the record of the caller's active session, which ConnectionList().ShowConnection
 * writes from the command alone.
 */
#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "command/DataCommand.h"
#include "session/ConnectionList.h"

namespace molvex {

namespace {

void RunShowConnection(TDataCommand& command) { ConnectionList().ShowConnection(command); }

}  // namespace

const TCommandDeclaration& ShowConnectionDeclaration() {
    // False leaves Last out, so 13 fields are declared; the values written must keep to that
    // order.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}, {THttpCommandProperty::cpNoParameters}),
        u"Show Connection", u"Database/Connection", u"6A1F8C34-2E9D-4B75-93C0-E5D7A2B4F186",
        u"Shows the active connection.", {}, SessionFields(false), RunShowConnection);
    return declaration;
}

}  // namespace molvex

#include "api/commands/CommandDeclarations.h"
#include "command/DataCommand.h"
#include "foundation/UtilProcess.h"

namespace molvex {

namespace {

// The system may refuse to take memory back; the answer is "OK" all the same.
void RunMinimizeMemory(TDataCommand& command) {
    TrimWorkingSet();
    command.Output().Ok();
}

}  // namespace

const TCommandDeclaration& MinimizeMemoryDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, {THttpCommandNeeded::cnSysTechOrAdmin, THttpCommandNeeded::cnUid},
                     {THttpCommandProperty::cpNoParameters}),
        u"Minimize Memory", u"System", u"AD082185-CF9C-463F-9598-D811B9E328BF",
        u"Moves as much memory as possible to the paging file (Windows only).", {}, RunMinimizeMemory);
    return declaration;
}

}  // namespace molvex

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
    static const TCommandDeclaration declaration{
        .Name = u"Minimize Memory",
        .Group = u"System",
        .Id = u"AD082185-CF9C-463F-9598-D811B9E328BF",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {THttpCommandNeeded::cnSysTechOrAdmin, THttpCommandNeeded::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpNoParameters},
        .Description = u"Moves as much memory as possible to the paging file (Windows only).",
        .Run = RunMinimizeMemory,
    };
    return declaration;
}

}  // namespace molvex

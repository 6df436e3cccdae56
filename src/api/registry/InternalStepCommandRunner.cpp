#include "api/registry/InternalStepCommandRunner.h"

#include "api/registry/InternalCommand.h"

namespace molvex {

bool TInternalStepCommandRunner::RunStepCommand(const TStringList& lines, THttpCommandStrings& output) {
    TInternalCommand command(THttpCommandCategory::ccInternalLocked);
    command.SetDataCommand(&FCaller);
    for (const TString& line : lines) command.Input().Add(line);
    const bool ran = command.Run();
    // An answer without lines counts as a failure and says so.
    const bool ok = command.Success() && ran;
    output = command.Output();
    return ok;
}

}  // namespace molvex

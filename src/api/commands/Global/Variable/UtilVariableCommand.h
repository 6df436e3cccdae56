#pragma once

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

// "Create Variable" and "Edit Variable": the administrator's change of a variable's settings,
// answering the variable's record; each states its name, id, text, whether it edits an existing
// variable and its run. Each run is one command's, so the declaration is made once per run, on the
// first call.
template <void (*Run)(TVariableList&, TDataCommand&)>
const TCommandDeclaration& VariableSettingsDeclaration(const char16_t* name, const char16_t* id,
                                                       const char16_t* description, bool edit) {
    static const TCommandDeclaration declaration =
        WriteDeclaration(name, u"Global/Variable", id, description, VariableParameters(edit),
                         &ShowVariableDeclaration(), OnVariables<Run>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

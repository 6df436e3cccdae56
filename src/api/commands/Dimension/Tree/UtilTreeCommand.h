#pragma once

#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"

namespace molvex {

// "Create Tree" and "Edit Tree": a change of a tree's settings, answering the tree's record; each
// states its name, id, text, whether it edits an existing tree and its run. Each run is one
// command's, so the declaration is made once per run, on the first call.
template <void (*Run)(TDatabase&, TDataCommand&)>
const TCommandDeclaration& TreeSettingsDeclaration(const char16_t* name, const char16_t* id,
                                                   const char16_t* description, bool edit) {
    static const TCommandDeclaration declaration =
        WriteDeclaration(name, u"Dimension/Tree", id, description, TreeParameters(edit), &ShowTreeDeclaration(), Run);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the write command that copies one tree within the tree list of a dimension and ties it
 * to the declaration of the show command.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CopyTreeDeclaration() {
    // ShowTreeDeclaration runs while this static is being initialised, so it must not call back
    // into CopyTreeDeclaration: re-entering the initialisation is undefined behaviour.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Tree", u"Dimension/Tree", u"282CE4AC-1FB0-421C-95F0-E938D20BCD6C", u"Copies a tree.",
                         {CopyParameter(), DimensionParameter(), TreeParameter()}, &ShowTreeDeclaration(),
                         ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::CopyTree>);
    return declaration;
}

}  // namespace molvex

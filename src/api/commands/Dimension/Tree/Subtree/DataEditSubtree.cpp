/*
 * Edits a subtree through the subtree list of its tree, with the captions and a new name as the
 * values to change.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditSubtreeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Subtree", kSubtreeGroup, u"350A390B-823C-44EB-A3D1-B3602EFF3A4F", u"Edits a subtree.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // Two names take part: SubtreeParameter says which existing subtree is meant, and
            // NewNameParameter carries the name it is to get. Mixing them up would look for the
            // new name.
            parameters.insert(parameters.end(),
                              {DimensionParameter(), NewNameParameter(u"New name of the subtree ([Name])."),
                               SubtreeParameter(), TreeParameter()});
            return parameters;
        }(),
        &ShowSubtreeDeclaration(), OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::EditSubtree>);
    return declaration;
}

}  // namespace molvex

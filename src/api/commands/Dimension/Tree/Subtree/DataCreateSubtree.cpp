/*
 * Creates a subtree in the list of a tree that has to exist already, since the run ends when the
 * tree cannot be resolved.
 */
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CreateSubtreeDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Subtree", kSubtreeGroup, u"6D8CFB16-D4DD-4DFE-AFD2-962855D13705", u"Creates a subtree.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // SubtreeNameParameter is used and not SubtreeParameter, because the name is new: it
            // is kept as written and not matched to an existing subtree.
            parameters.insert(parameters.end(), {DimensionParameter(), SubtreeNameParameter(), TreeParameter()});
            return parameters;
        }(),
        &ShowSubtreeDeclaration(), OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::CreateSubtree>);
    return declaration;
}

}  // namespace molvex

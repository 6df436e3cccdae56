#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CreateSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Subtree",
        .Group = kSubtreeGroup,
        .Id = u"6D8CFB16-D4DD-4DFE-AFD2-962855D13705",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a subtree.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.insert(parameters.end(), {DimensionParameter(), SubtreeNameParameter(), TreeParameter()});
                return parameters;
            }(),
        .FieldsOf = &ShowSubtreeDeclaration(),
        .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::CreateSubtree>,
    };
    return declaration;
}

}  // namespace molvex

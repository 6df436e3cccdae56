#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Tree",
        .Group = u"Dimension/Tree",
        .Id = u"40E4578C-04E5-4A4A-A17C-0EDEB64CD71B",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Edits a tree.",
        .Parameters = TreeParameters(true),
        .FieldsOf = &ShowTreeDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::EditTree>,
    };
    return declaration;
}

}  // namespace molvex

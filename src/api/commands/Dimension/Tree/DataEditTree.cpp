#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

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
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::EditTree>,
    };
    return declaration;
}

}  // namespace molvex

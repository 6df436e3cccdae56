#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& CreateTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Tree",
        .Group = u"Dimension/Tree",
        .Id = u"07BED37A-AC39-4EFF-B2EB-B91210012D02",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a tree.",
        .Parameters = TreeParameters(false),
        .FieldsOf = &ShowTreeDeclaration(),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::CreateTree>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& EditTreeSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Tree Sum",
        .Group = u"Dimension/Tree",
        .Id = u"2C04AFF2-FFBF-4127-8598-666E7A2BB795",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a tree sum.",
        .Parameters = TreeSumParameters(true),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::EditTreeSum>,
    };
    return declaration;
}

}  // namespace molvex

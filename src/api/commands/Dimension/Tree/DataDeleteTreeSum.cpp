#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& DeleteTreeSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Tree Sum",
        .Group = u"Dimension/Tree",
        .Id = u"56678C00-909E-4DB2-BAD7-D127B76A6F2F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple sums of a tree.",
        .Parameters = {DimensionParameter(),
                       {u"Sum",
                        THttpCommandParameterKind::pkString,
                        {THttpCommandParameterProperty::ppNeeded, THttpCommandParameterProperty::ppUpper},
                        nullptr,
                        nullptr,
                        kTreeParameterSum},
                       TreeParameter()},
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::DeleteTreeSum>,
    };
    return declaration;
}

}  // namespace molvex

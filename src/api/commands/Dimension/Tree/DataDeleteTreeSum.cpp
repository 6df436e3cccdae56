#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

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
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::DeleteTreeSum>,
    };
    return declaration;
}

}  // namespace molvex

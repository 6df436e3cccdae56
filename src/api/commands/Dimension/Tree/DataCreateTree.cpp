#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunCreateTree(TDatabase& database, TDataCommand& command) {
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Trees().CreateTree(command, true);
}

}  // namespace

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
        .RunDatabase = RunCreateTree,
    };
    return declaration;
}

}  // namespace molvex

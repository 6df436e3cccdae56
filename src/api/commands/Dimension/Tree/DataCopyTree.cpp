#include "api/commands/CopyDeclarations.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CopyTreeDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Tree",
        .Group = u"Dimension/Tree",
        .Id = u"282CE4AC-1FB0-421C-95F0-E938D20BCD6C",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Copies a tree.",
        .Parameters = {CopyParameter(), DimensionParameter(), TreeParameter()},
        .FieldsOf = &ShowTreeDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::CopyTree>,
    };
    return declaration;
}

}  // namespace molvex

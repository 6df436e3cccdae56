#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& DeleteDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Dimension",
        .Group = u"Dimension",
        .Id = u"D62B5E52-77C0-4226-8B25-505E81E1F810",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple dimensions. All dependent data will be deleted.",
        .Parameters = {DimensionListParameter()},
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::DeleteDimension>,
    };
    return declaration;
}

}  // namespace molvex

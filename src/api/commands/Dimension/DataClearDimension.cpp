#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ClearDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Dimension",
        .Group = u"Dimension",
        .Id = u"F2F79A9A-1B3A-44C1-907A-A59F71240B97",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description =
            u"Deletes all items of a dimension. All dependent data will also be deleted (records, trees...).",
        .Parameters = {DimensionListParameter()},
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::ClearDimension>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& ClearDimensionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clear Dimension", u"Dimension", u"F2F79A9A-1B3A-44C1-907A-A59F71240B97",
        u"Deletes all items of a dimension. All dependent data will also be deleted (records, trees...).",
        {DimensionListParameter()}, Forward<&TDatabase::Dimensions, &TDimensionList::ClearDimension>);
    return declaration;
}

}  // namespace molvex

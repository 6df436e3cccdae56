#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& DeleteDimensionDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Dimension", u"Dimension", u"D62B5E52-77C0-4226-8B25-505E81E1F810",
        u"Deletes one or multiple dimensions. All dependent data will be deleted.", {DimensionListParameter()},
        Forward<&TDatabase::Dimensions, &TDimensionList::DeleteDimension>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

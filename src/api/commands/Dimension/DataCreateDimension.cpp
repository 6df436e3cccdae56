#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& CreateDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Dimension", u"Dimension", u"4D442122-8434-4E34-9726-6C38314902A8",
                         u"Creates a dimension.", DimensionParameters(false), &ShowDimensionDeclaration(),
                         Forward<&TDatabase::Dimensions, &TDimensionList::CreateDimension>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

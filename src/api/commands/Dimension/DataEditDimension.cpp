#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

const TCommandDeclaration& EditDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Dimension", u"Dimension", u"C0EA0049-7E48-41B3-9EC6-5C2CA1F04892",
                         u"Edits a dimension.", DimensionParameters(true), &ShowDimensionDeclaration(),
                         Forward<&TDatabase::Dimensions, &TDimensionList::EditDimension>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

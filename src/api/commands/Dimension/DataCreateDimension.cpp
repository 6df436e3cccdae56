/*
 * Declares "Create Dimension" by giving TDimensionList::CreateDimension to the template that
 * builds dimension settings commands.
 */
#include "api/commands/Dimension/UtilDimensionCommand.h"

namespace molvex {

const TCommandDeclaration& CreateDimensionDeclaration() {
    return DimensionSettingsDeclaration<&TDimensionList::CreateDimension>(
        u"Create Dimension", u"4D442122-8434-4E34-9726-6C38314902A8", u"Creates a dimension.", false);
}

}  // namespace molvex

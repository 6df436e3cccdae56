/*
 * Binds TDimensionList::EditDimension into the settings declaration shared through a template,
 * adding just name, identifier and description.
 */
#include "api/commands/Dimension/UtilDimensionCommand.h"

namespace molvex {

const TCommandDeclaration& EditDimensionDeclaration() {
    return DimensionSettingsDeclaration<&TDimensionList::EditDimension>(
        u"Edit Dimension", u"C0EA0049-7E48-41B3-9EC6-5C2CA1F04892", u"Edits a dimension.", true);
}

}  // namespace molvex

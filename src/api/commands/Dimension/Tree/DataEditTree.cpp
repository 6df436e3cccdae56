/*
 * Edits a tree through a write command. The run asks for write access to the dimension and is
 * bound to EditTree of its tree list.
 */
#include "api/commands/Dimension/Tree/UtilTreeCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeDeclaration() {
    return TreeSettingsDeclaration<
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::EditTree>>(
        u"Edit Tree", u"40E4578C-04E5-4A4A-A17C-0EDEB64CD71B", u"Edits a tree.", true);
}

}  // namespace molvex

#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Tree", u"Dimension/Tree", u"40E4578C-04E5-4A4A-A17C-0EDEB64CD71B", u"Edits a tree.",
                         TreeParameters(true), &ShowTreeDeclaration(),
                         ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::EditTree>);
    return declaration;
}

}  // namespace molvex

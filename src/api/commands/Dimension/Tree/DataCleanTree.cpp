/*
 * Declares the write command that strips listed trees of sums without successors, leaving the work
 * to the tree list with no local handler in between.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& CleanTreeDeclaration() {
    // Trees and CleanTree are bound as template arguments, so renaming either breaks the build
    // here, not a request at run time.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Clean Tree", u"Dimension/Tree", u"ED48193A-6163-4940-BEBD-173C1D03ACD9",
        u"Deletes all sums that do not contain successors.", {DimensionParameter(), TreeListParameter()},
        ForwardDimension<TDimensionAccess::daWrite, &TDimension::Trees, &TTreeList::CleanTree>);
    return declaration;
}

}  // namespace molvex

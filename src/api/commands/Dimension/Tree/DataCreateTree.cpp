/*
 * Declares the command that creates a tree, with a local handler that first resolves the dimension
 * for writing and then lets its tree list do the work.
 */
#include "api/commands/Dimension/Tree/UtilTreeCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

void RunCreateTree(TDatabase& database, TDataCommand& command) {
    // On a null dimension the handler ends without touching a tree list and adds no answer of its
    // own.
    if (TDimension* dimension = database.Dimensions().CommandDimension(command, TDimensionAccess::daWrite))
        dimension->Trees().CreateTree(command, true);
}

}  // namespace

const TCommandDeclaration& CreateTreeDeclaration() {
    return TreeSettingsDeclaration<RunCreateTree>(u"Create Tree", u"07BED37A-AC39-4EFF-B2EB-B91210012D02",
                                                  u"Creates a tree.", false);
}

}  // namespace molvex

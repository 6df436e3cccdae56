#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableDoubleDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kTableDefinition, u"Move Table Double", u"Table",
                                u"6A2F0EDD-732B-40AF-870C-1515481C18C4", u"Moves a number field of a table up or down.",
                                {TableNameParameter(u"Direction", kTableParameterDirection),
                                 TableNameParameter(u"Double", kTableParameterDouble), TableParameter()},
                                RunMoveTableDouble);
    return declaration;
}

}  // namespace molvex

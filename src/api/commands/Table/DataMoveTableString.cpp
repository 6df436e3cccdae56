#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableStringDeclaration() {
    static const TCommandDeclaration declaration =
        TableCommandDeclaration(kTableDefinition, u"Move Table String", u"Table",
                                u"1DCE7C5B-8D97-4025-BDBB-5AE966C8F896", u"Moves a text field of a table up or down.",
                                {TableNameParameter(u"Direction", kTableParameterDirection),
                                 TableNameParameter(u"String", kTableParameterString), TableParameter()},
                                RunMoveTableString);
    return declaration;
}

}  // namespace molvex

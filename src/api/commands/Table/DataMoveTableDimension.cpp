#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& MoveTableDimensionDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kTableDefinition, u"Move Table Dimension", u"Table", u"04A9E8B3-623E-4A67-AFA7-BD1703073DBC",
        u"Moves a dimension of a table up or down. The table must be empty.",
        {TableNameParameter(u"Dimension", kTableParameterDimension),
         TableNameParameter(u"Direction", kTableParameterDirection), TableParameter()},
        RunMoveTableDimension);
    return declaration;
}

}  // namespace molvex

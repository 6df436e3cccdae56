#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

// The items of a table's visual script are written as those of a tablecalculation's.
const TCommandDeclaration& ShowTableVisualDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Visual", u"Table", u"D1E98CA8-58ED-43B8-8BA9-E8B2032A5FF5", u"Shows the visual script of a table.",
        {TableParameter()}, &ShowTablecalculationVisualDeclaration(), RunShowTableVisual);
    return declaration;
}

}  // namespace molvex

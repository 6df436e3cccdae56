#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableVisualDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Visual", u"Table", u"D1E98CA8-58ED-43B8-8BA9-E8B2032A5FF5", u"Shows the visual script of a table.",
        {TableParameter()},
        std::vector<TFieldDeclaration>{
            {u"Name", TFieldKind::fkString, {}, u"Name of the visual script item, e.g. Group, Item, Input..."},
            {u"Value", TFieldKind::fkString, {}, u"Value of the visual script item."},
        },
        RunShowTableVisual);
    return declaration;
}

}  // namespace molvex

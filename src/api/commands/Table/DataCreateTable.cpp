/*
 * Declares the command that creates a table from its dimension, number and text fields. Dimension
 * and Table are marked as needed, while Double and String have no properties at all. The answer
 * uses the record that the show command declares.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& CreateTableDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Table", u"Table", u"189656E0-3FCA-43F5-99C2-D003926852BC", u"Creates a table.",
        WithCaptions(
            {TableStringParameter(u"Dimension", {PP::ppNeeded, PP::ppUpper}, kTableParameterDimension),
             TableStringParameter(u"Double", {}, kTableParameterDouble),
             TableStringParameter(u"String", {}, kTableParameterString),
             TableStringParameter(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kTableParameterTable)}),
        &ShowTableDeclaration(), RunCreateTable, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the administrator's command that renames a table or changes its captions.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& EditTableDeclaration() {
    using PP = THttpCommandParameterProperty;
    // The initialiser calls ShowTableDeclaration, so that static is complete before this one and
    // is destroyed after it.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Table", u"Table", u"F28B3065-536A-4F00-9E1F-67269E73D68F", u"Edits a table.",
        WithCaptions({TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the table ([Name])."),
                      TableParameter()}),
        &ShowTableDeclaration(), RunEditTable, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

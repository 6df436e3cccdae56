#include "api/commands/Dimension/Item/ItemCommands.h"

namespace molvex {

// The older twin of "Show Item Attributes", kept for the clients that still call it; it is the
// one command without an id.
const TCommandDeclaration& ShowAttributesDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Attributes",
        .Group = u"Dimension/Item",
        .Id = u"",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpDeprecated},
        .Description = u"Deprecated, use 'Show Item Attributes'.",
        .Parameters = ShowItemAttributesDeclaration().Parameters,
        .FieldsOf = &ShowItemAttributesDeclaration(),
        .RunDatabase = ShowItemAttributesDeclaration().RunDatabase,
    };
    return declaration;
}

}  // namespace molvex

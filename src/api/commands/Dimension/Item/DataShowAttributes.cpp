#include "api/commands/Dimension/Item/ItemCommands.h"

namespace molvex {

// The older twin of "Show Item Attributes", kept for the clients that still call it; it is the
// one command without an id.
const TCommandDeclaration& ShowAttributesDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ReadAccess(kDatabaseCommandNeeded, THttpCommandPropertySet{THttpCommandProperty::cpDeprecated}),
        u"Show Attributes", u"Dimension/Item", u"", u"Deprecated, use 'Show Item Attributes'.",
        ShowItemAttributesDeclaration().Parameters, &ShowItemAttributesDeclaration(),
        ShowItemAttributesDeclaration().RunDatabase);
    return declaration;
}

}  // namespace molvex

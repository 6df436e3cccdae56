/*
 * Declares the read command that shows one formula as a record. Copy, Create and Edit Formula also
 * take the address of this declaration, which stays valid because it is a function-local static.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ShowFormulaDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Formula", u"Dimension/Formula", u"A7C423D4-D5E7-4F0F-A406-8FD8B43D0695",
                        u"Shows a formula.", {DimensionParameter(), FormulaParameter()}, FormulaFields(),
                        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Formulas, &TFormulaList::ShowRecord>);
    return declaration;
}

}  // namespace molvex

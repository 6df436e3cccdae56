#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ShowFormulaDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Formula",
        .Group = u"Dimension/Formula",
        .Id = u"A7C423D4-D5E7-4F0F-A406-8FD8B43D0695",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a formula.",
        .Parameters = {DimensionParameter(), FormulaParameter()},
        .Fields = FormulaFields(),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Formulas, &TFormulaList::ShowRecord>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Formula",
        .Group = u"Dimension/Formula",
        .Id = u"277BA847-A2C0-4C98-A511-959D54C995CA",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple formulas.",
        .Parameters = {DimensionParameter(), FormulaListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::DeleteFormula>,
    };
    return declaration;
}

}  // namespace molvex

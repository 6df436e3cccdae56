#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ClearFormulaDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Clear Formula",
        .Group = u"Dimension/Formula",
        .Id = u"277E37C3-659D-4D1A-BFDD-AC31BC440CDE",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Removes all items and sums from a formula. The items of the dimension are not deleted.",
        .Parameters = {DimensionParameter(), FormulaListParameter()},
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::ClearFormula>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Formula Item",
        .Group = u"Dimension/Formula",
        .Id = u"079EA87C-0DBC-434D-992B-2EA229C7F54B",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple formula items.",
        .Parameters = FormulaItemParameters(u"Name of the dimension item ([Item])."),
        .RunDatabase =
            OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::DeleteFormulaItem>,
    };
    return declaration;
}

}  // namespace molvex

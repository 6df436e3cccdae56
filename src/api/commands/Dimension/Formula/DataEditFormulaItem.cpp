#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& EditFormulaItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Formula Item",
        .Group = u"Dimension/Formula",
        .Id = u"B92263E7-8D1E-4330-A8CF-53CED36C7E5B",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a formula item.",
        .Parameters = FormulaItemParameters(u"Edits an item of a formula ([Item].[Rubric].[Factor].[Invisible]), e.g. "
                                            u"[800000].[Turnover].[1].[False]."),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::EditFormulaItem>,
    };
    return declaration;
}

}  // namespace molvex

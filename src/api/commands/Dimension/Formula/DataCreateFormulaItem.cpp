#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Formula Item",
        .Group = u"Dimension/Formula",
        .Id = u"5AFA2A51-F309-4DD1-8081-611074151F5D",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Adds an item to a formula.",
        .Parameters = FormulaItemParameters(u"Adds an item to a formula ([Item].[Rubric].[Factor].[Invisible]), e.g. "
                                            u"[800000].[Turnover].[1].[False]."),
        .RunDatabase =
            OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::CreateFormulaItem>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& EditFormulaSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Formula Sum",
        .Group = u"Dimension/Formula",
        .Id = u"3A8CB0C7-E957-4269-8528-07B71CF74685",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a formula sum.",
        .Parameters = FormulaSumParameters(true),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::EditFormulaSum>,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CreateFormulaSumDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Formula Sum",
        .Group = u"Dimension/Formula",
        .Id = u"76B0DD5F-E943-4092-80A7-CEFCB7F4B849",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Creates a formula sum.",
        .Parameters = FormulaSumParameters(false),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::CreateFormulaSum>,
    };
    return declaration;
}

}  // namespace molvex

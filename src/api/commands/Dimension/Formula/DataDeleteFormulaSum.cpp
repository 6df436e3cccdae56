#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteFormulaSumDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Formula Sum",
        .Group = u"Dimension/Formula",
        .Id = u"7762FF7B-1F02-40B9-9820-1C28DE92D2CB",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple formula sums.",
        .Parameters = {DimensionParameter(),
                       FormulaParameter(),
                       {u"Sum",
                        THttpCommandParameterKind::pkString,
                        {PP::ppNeeded, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kFormulaParameterSum}},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormula::DeleteFormulaSum>,
    };
    return declaration;
}

}  // namespace molvex

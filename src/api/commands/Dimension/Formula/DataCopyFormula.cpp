#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& CopyFormulaDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Formula",
        .Group = u"Dimension/Formula",
        .Id = u"ADE81CAD-E22F-43B8-9D77-035B5E9F179A",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Copies a formula.",
        .Parameters = {{u"Copy",
                        THttpCommandParameterKind::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                        nullptr,
                        nullptr,
                        u"Name of the copy ([Copy])."},
                       DimensionParameter(),
                       FormulaParameter()},
        .FieldsOf = &ShowFormulaDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Formulas, &TFormulaList::CopyFormula>,
    };
    return declaration;
}

}  // namespace molvex

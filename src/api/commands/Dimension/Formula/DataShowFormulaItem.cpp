#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

const TCommandDeclaration& ShowFormulaItemDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Formula Item",
        .Group = u"Dimension/Formula",
        .Id = u"9F01B03B-2135-4E96-A5B4-3C522CC0245B",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows an item or sum of a formula.",
        .Parameters = {DimensionParameter(),
                       FormulaParameter(),
                       {u"Item",
                        THttpCommandParameterKind::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Item or sum of a formula ([Item] or [Sum])."}},
        .Fields = FormulaRowFields(u"Name of the formula item."),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Formulas,
                                         ShowNamed<&TFormula::ShowFormulaItem, kItemParameterName>>,
    };
    return declaration;
}

}  // namespace molvex

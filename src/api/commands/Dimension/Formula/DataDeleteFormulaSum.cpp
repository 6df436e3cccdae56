#include "api/commands/Dimension/Formula/FormulaCommands.h"

namespace molvex {

namespace {

void RunDeleteFormulaSum(TFormula& formula, TDataCommand& command) {
    AnswerRecords(command, formula.DeleteFormulaSums(command.Texts(u"Sum"), command.Output()));
}

}  // namespace

const TCommandDeclaration& DeleteFormulaSumDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Formula Sum", u"Dimension/Formula", u"7762FF7B-1F02-40B9-9820-1C28DE92D2CB",
                         u"Deletes one or multiple formula sums.",
                         {DimensionParameter(),
                          FormulaParameter(),
                          {u"Sum",
                           THttpCommandParameterKind::pkString,
                           {PP::ppNeeded, PP::ppUpper},
                           nullptr,
                           nullptr,
                           kFormulaParameterSum}},
                         OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Formulas, RunDeleteFormulaSum>);
    return declaration;
}

}  // namespace molvex

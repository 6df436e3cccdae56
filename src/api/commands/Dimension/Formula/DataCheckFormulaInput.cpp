/*
 * Declares the read command that checks formula input functions without opening a dimension. The
 * handler takes the Input texts of the request, lets CheckFormulaTexts judge them against the
 * command's output and answers the request from the result.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/formulas/UtilFormula.h"

namespace molvex {

namespace {

// The check needs no dimension: every Input value in order, the first invalid one answering
// with its error.
void RunCheckFormulaInput(TDatabase&, TDataCommand& command) {
    command.Guarded(u"64630D40-FB1B-4722-BF1F-31F3D40AAB7A", [&] {
        // Ok is written only when the check returns true. On false the output stays as
        // CheckFormulaTexts left it, so an unconditional Ok would report success for an invalid
        // formula.
        if (CheckFormulaTexts(command.Texts(u"Input"), command.Output())) command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CheckFormulaInputDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Check Formula Input", u"Dimension/Formula", u"E79FFC3E-491C-48E3-836C-082557636787",
                        u"Checks if a formula input function is valid.",
                        {{u"Input",
                          THttpCommandParameterKind::pkText,
                          {},
                          nullptr,
                          nullptr,
                          u"Input function, e.g. Rubric(\"Turnover\") - Rubric(\"Costs\") + "
                          u"ItemRange(\"10000\",\"20000\") - Item(\"110002\")"}},
                        RunCheckFormulaInput);
    return declaration;
}

}  // namespace molvex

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
        if (CheckFormulaTexts(command.Texts(u"Input"), command.Output())) command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CheckFormulaInputDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Check Formula Input",
        .Group = u"Dimension/Formula",
        .Id = u"E79FFC3E-491C-48E3-836C-082557636787",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Checks if a formula input function is valid.",
        .Parameters = {{u"Input",
                        THttpCommandParameterKind::pkText,
                        {},
                        nullptr,
                        nullptr,
                        u"Input function, e.g. Rubric(\"Turnover\") - Rubric(\"Costs\") + "
                        u"ItemRange(\"10000\",\"20000\") - Item(\"110002\")"}},
        .RunDatabase = RunCheckFormulaInput,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunCheckFormulaInput(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().CheckFormulaInput(command);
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
        .Run = RunCheckFormulaInput,
    };
    return declaration;
}

}  // namespace molvex

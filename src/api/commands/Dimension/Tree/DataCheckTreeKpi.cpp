#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/UtilTreeKpi.h"

namespace molvex {

namespace {

// The check needs no dimension: every Kpi value in order, the first invalid one answering with
// its error.
void RunCheckTreeKpi(TDatabase&, TDataCommand& command) {
    command.Guarded(u"857CEE9F-012B-40F3-ADAA-23FB609B5B93", [&] {
        if (CheckTreeKpiTexts(command.Texts(u"Kpi"), command.Output())) command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CheckTreeKpiDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Check Tree Kpi", u"Dimension/Tree", u"B00FADA2-ABFD-4BEF-A584-6D6E3BA00793",
        u"Checks if a tree kpi function is valid.",
        {{u"Kpi", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, kTreeParameterKpi}}, RunCheckTreeKpi);
    return declaration;
}

}  // namespace molvex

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
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Check Tree Kpi",
        .Group = u"Dimension/Tree",
        .Id = u"B00FADA2-ABFD-4BEF-A584-6D6E3BA00793",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Checks if a tree kpi function is valid.",
        .Parameters = {{u"Kpi", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, kTreeParameterKpi}},
        .RunDatabase = RunCheckTreeKpi,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunCheckTreeKpi(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().CheckTreeKpi(command);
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
        .Parameters = {{u"Kpi",
                        THttpCommandParameterKind::pkText,
                        {},
                        nullptr,
                        nullptr,
                        u"Kpi function, e.g. Sum(\"Turnover\") - Sum(\"Costs\") + ItemRange(\"10000\",\"20000\") - "
                        u"Item(\"110002\")"}},
        .Run = RunCheckTreeKpi,
    };
    return declaration;
}

}  // namespace molvex

#include <algorithm>

#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

namespace {

// Those of "Consolidate Records" with the totals' own, except that here Min comes before
// NameWhenEmpty, as the command has always listed them.
std::vector<TParameterDeclaration> WithTotalsParameters() {
    std::vector<TParameterDeclaration> parameters =
        DerivedParameters(ConsolidateRecordsDeclaration().Parameters, {},
                          RecordQueryParameters({u"GrandtotalPosition", u"TotalDimension", u"TotalOnly",
                                                 u"TotalPosition", u"TotalTextFormat"}));
    const auto named = [&](TStringView name) {
        return std::find_if(parameters.begin(), parameters.end(),
                            [&](const TParameterDeclaration& p) { return TStringView(p.Name) == name; });
    };
    const auto nameWhenEmpty = named(u"NameWhenEmpty");
    const auto min = named(u"Min");
    if (nameWhenEmpty < min && min != parameters.end()) std::rotate(nameWhenEmpty, min, min + 1);
    return parameters;
}

}  // namespace

const TCommandDeclaration& ConsolidateRecordsWithTotalsDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Records With Totals", u"Table/Record", u"B19F4E62-7C3A-4D85-A0E7-3F6B2D9C8A41",
        u"Consolidates records with totals. One dimension, total-dimension or calculation ('Sum', 'Min', 'Max'...) "
        u"must be set.",
        WithTotalsParameters(), OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecordsWithTotals>);
    return declaration;
}

}  // namespace molvex

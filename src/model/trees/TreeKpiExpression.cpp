/*
 * Makes the functions a KPI text may call known to its scope, routing the four name functions to
 * the Bind methods of the tree's host.
 */
#include "model/trees/TreeKpiExpression.h"

namespace molvex {

TTreeKpiExpression::TTreeKpiExpression(TTreeKpiHost* storage, TStringView name, TStringView input)
    : TDataExpression(name, input, u"Invalid kpi.", u"Kpi"), FStorage(storage) {}

void TTreeKpiExpression::FillScope(TExpressionScope& scope) {
    RegisterNumericExpressionFunctions(scope);
    AddFieldFunctions(scope);
    // FStorage may be null here, when the text is checked without a tree.
    scope.AddFunction(u"Item", LoadNamesFunction(FStorage, &TTreeKpiHost::BindItems));
    scope.AddFunction(u"ItemRange", LoadRangeFunction(FStorage, &TTreeKpiHost::BindItemRange));
    scope.AddFunction(u"Sum", LoadNamesFunction(FStorage, &TTreeKpiHost::BindSums));
    scope.AddFunction(u"SumRange", LoadRangeFunction(FStorage, &TTreeKpiHost::BindSumRange));
}

}  // namespace molvex

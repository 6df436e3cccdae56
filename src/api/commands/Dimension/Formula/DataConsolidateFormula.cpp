/*
 * Declares a read query on a table that consolidates its records by a formula. The parameter list
 * is put together by name from the tree consolidation's declarations, with Formula supplied here,
 * and then goes through VisualQueryParameters. At run time OnTable passes the request to
 * TTableQueries::ConsolidateFormula.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

namespace {

using K = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;

// Kept apart from kFormulaParameterFormula because this command expects dimension and formula in
// one value; the list below has no Dimension parameter of its own.
constexpr char16_t kFormula[] =
    u"Name of the dimension and formula ([Dimension].[Formula]). A formula is a flat structure of a dimension. A "
    u"Formula is build of items and sums. Sums are calculated with functions.";

// The parameters of the tree consolidation, with the formula's own in their places; the visual
// script's follow.
std::vector<TParameterDeclaration> Parameters() {
    std::vector<TParameterDeclaration> parameters;
    // The order of these names is the order in which the parameters are declared.
    for (const char16_t* name : {u"AddName",         u"Average",     u"CalcDouble",   u"CalcString",
                                 u"Count",           u"CountItems",  u"Filter",       u"FilterAttribute",
                                 u"FilterField",     u"FilterRange", u"FilterTree",   u"FilterTreeFactor",
                                 u"Formula",         u"Format",      u"GroupAverage", u"GroupCount",
                                 u"GroupCountItems", u"GroupMax",    u"GroupMin",     u"GroupsToFilters",
                                 u"GroupSum",        u"Invisibles",  u"Max",          u"Min",
                                 u"NameWhenEmpty",   u"NullFactor",  u"Nulls",        u"Parallel",
                                 u"Subtable",        u"Sum",         u"SumsOnly",     u"Table",
                                 u"Tablecalculation"}) {
        // The view makes the comparisons go by text; comparing the pointer with a literal would
        // compare addresses.
        const TStringView own(name);
        if (own == u"Formula") {
            parameters.push_back(
                {u"Formula", K::pkString, {PP::ppNeeded, PP::ppUnique, PP::ppUpper}, nullptr, nullptr, kFormula});
            continue;
        }
        // One name is looked up at a time, and front() needs a non-empty result. A name added to
        // the list must therefore be known to TreeConsolidationParameters or get its own branch,
        // as Formula has.
        TParameterDeclaration parameter = TreeConsolidationParameters({name}).front();
        if (own == u"Format") parameter.Description = kFormulaParameterFormula;
        parameters.push_back(parameter);
    }
    return parameters;
}

}  // namespace

const TCommandDeclaration& ConsolidateFormulaDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Formula", u"Dimension/Formula", u"2F8C4B61-D7A3-4E95-B0C2-5E1A9F6D3B78",
        u"Consolidates a formula.", VisualQueryParameters(Parameters()),
        OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateFormula>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the Consolidate Records command, which groups and aggregates the records of one table
 * through TTableQueries::ConsolidateRecords. Its parameters are picked by name from the shared
 * record query parameters and then passed through VisualQueryParameters. The finished list also
 * serves as the base of Consolidate Tree, which reads it from the returned declaration.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

// ConsolidateTreeDeclaration calls this function while it builds its own static declaration. This
// function must therefore not call back into that one, since entering a static that is still being
// initialized is undefined behavior.
const TCommandDeclaration& ConsolidateRecordsDeclaration() {
    // The names in the list are plain strings, so the compiler does not notice a misspelled one.
    // Adding, renaming or removing a name also changes what Consolidate Tree starts from. The rule
    // that a dimension or a calculation must be set spans several parameters, so here it stands in
    // the description text and not as a mark on one parameter.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Consolidate Records", u"Table/Record", u"6D2A9E41-B7C3-4F18-8E5D-1A0C3F7B9D24",
        u"Consolidates records. One dimension or calculation ('Sum', 'Min', 'Max'...) must be set.",
        VisualQueryParameters(RecordQueryParameters({u"AddName",
                                                     u"Average",
                                                     u"CalcDouble",
                                                     u"CalcString",
                                                     u"Count",
                                                     u"CountItems",
                                                     u"Dimension",
                                                     u"Filter",
                                                     u"FilterAttribute",
                                                     u"FilterField",
                                                     u"FilterRange",
                                                     u"FilterTree",
                                                     u"FilterTreeFactor",
                                                     u"GroupAverage",
                                                     u"GroupCount",
                                                     u"GroupCountItems",
                                                     u"GroupMax",
                                                     u"GroupMin",
                                                     u"GroupsToFilters",
                                                     u"GroupSum",
                                                     u"Max",
                                                     u"MaxRecords",
                                                     u"NameWhenEmpty",
                                                     u"Min",
                                                     u"NullFactor",
                                                     u"Nulls",
                                                     u"Parallel",
                                                     u"Sort",
                                                     u"Subtable",
                                                     u"Sum",
                                                     u"Table",
                                                     u"Tablecalculation"})),
        OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecords>);
    return declaration;
}

}  // namespace molvex

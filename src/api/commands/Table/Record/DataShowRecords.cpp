/*
 * Declares Show Records, the paged listing of a table's records, by taking the shared query
 * parameters and adjusting them by position.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowRecordsDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Show Records", u"Table/Record", u"F81C4B27-3E9A-4D60-A5B2-7C9E0D3F1A58",
        u"Shows records of a table.",
        [] {
            // The two steps below address parameters by index, so they depend on the order of this
            // list and on VisualQueryParameters leaving the places up to 13 as they are. Counted
            // from 0, MaxRecords is at 10 and Subtable at 13.
            std::vector<TParameterDeclaration> parameters = VisualQueryParameters(
                RecordQueryParameters({u"AddName", u"CalcDouble", u"CalcString", u"Dimension", u"Field", u"Filter",
                                       u"FilterAttribute", u"FilterField", u"FilterRange", u"FilterTree", u"MaxRecords",
                                       u"NameWhenEmpty", u"Nulls", u"Subtable", u"Table", u"Tablecalculation"}));
            // Paging through many records counts past what an integer holds.
            parameters[10].Kind = THttpCommandParameterKind::pkInt64;
            // StartRecord goes in before Subtable, right after Nulls. Inserting at 13 does not
            // move MaxRecords at 10.
            parameters.insert(parameters.begin() + 13, TParameterDeclaration{u"StartRecord",
                                                                             THttpCommandParameterKind::pkInt64,
                                                                             {THttpCommandParameterProperty::ppUnique},
                                                                             nullptr,
                                                                             nullptr,
                                                                             kStartRecord});
            return parameters;
        }(),
        OnTable<TTableAccess::taRead, &TTableQueries::ShowRecords>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares Show Record Values, which shows the values of a single record picked by one filter item
 * for each dimension.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowRecordValuesDeclaration() {
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordQuery, u"Show Record Values", u"Table/Record", u"2B7E5F93-C1D4-4A86-9F0E-6D3B8A2C5E17",
        u"Shows the values of a record. Every dimension must be filtered with one item.",
        [] {
            std::vector<TParameterDeclaration> parameters =
                VisualQueryParameters(RecordQueryParameters({u"CalcDouble", u"CalcString", u"DateOffset", u"Field",
                                                             u"Filter", u"Subtable", u"Table", u"Tablecalculation"}));
            // Index 4 is Filter in the name list above, counted from 0. The assignment replaces
            // its properties, making it required. A name added before Filter would shift the place
            // and make another parameter required.
            parameters[4].Properties = {THttpCommandParameterProperty::ppNeeded,
                                        THttpCommandParameterProperty::ppUpper};
            return parameters;
        }(),
        OnTable<TTableAccess::taRead, &TTableQueries::ShowRecordValues>);
    return declaration;
}

}  // namespace molvex

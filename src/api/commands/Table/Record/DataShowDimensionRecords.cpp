/*
 * Declares Show Dimension Records, which lists the records along one dimension while the other
 * dimensions are held at one item each.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowDimensionRecordsDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        kRecordItemsQuery, u"Show Dimension Records", u"Table/Record", u"D5A18C3F-6E2B-4907-B4D1-9C7F3E0A5B62",
        u"Shows the records for one dimension. All other dimensions must be filtered with one dimension item.",
        [] {
            using PP = THttpCommandParameterProperty;
            using K = THttpCommandParameterKind;
            // The list starts with a shared parameter and grows in the order of the names.
            // Dimension and Filter are written out here because their meaning is narrower: with
            // [Products] as the dimension, a table that also has Month and Region needs a filter
            // for those two.
            std::vector<TParameterDeclaration> parameters = RecordQueryParameters({u"AddName"});
            parameters.push_back(
                TableStringParameter(u"Dimension", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                     u"Dimension for which all records should be displayed ([Dimension])."));
            parameters.push_back(TableStringParameter(
                u"Filter", {PP::ppUpper},
                u"One filter item for each dimension ([Dimension].[Item]), which are not specified in "
                u"'Dimension'."));
            // Indexing with 0 relies on one parameter being returned for the name. The element is
            // copied before the temporary list goes away.
            parameters.push_back(RecordQueryParameters({u"Find"})[0]);
            parameters.push_back(RecordQueryParameters({u"MaxRecords"})[0]);
            // This changes the MaxRecords copy just appended, so the line must directly follow
            // that push_back.
            parameters.back().Kind = K::pkInt64;
            parameters.push_back(RecordQueryParameters({u"NameWhenEmpty"})[0]);
            parameters.push_back(TableParameter());
            return parameters;
        }(),
        std::vector<TFieldDeclaration>{}, OnTable<TTableAccess::taRead, &TTableQueries::ShowDimensionRecords>);
    return declaration;
}

}  // namespace molvex

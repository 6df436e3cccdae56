#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableQueries.h"

namespace molvex {

const TCommandDeclaration& ShowTableItemsDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ReadAccess(kDatabaseCommandNeeded, THttpCommandPropertySet{THttpCommandProperty::cpDynamicFields}),
        u"Show Table Items", u"Table", u"5A9D3E7C-0B6F-4C28-9E1A-D7B4F2C8A063",
        u"Shows the table items without fields.",
        [] {
            using PP = THttpCommandParameterProperty;
            std::vector<TParameterDeclaration> parameters = RecordQueryParameters(
                {u"AddName", u"Dimension", u"Filter", u"FilterAttribute", u"FilterRange", u"FilterTree"});
            parameters[1].Description = kTableParameterDimension;
            parameters.push_back(TableStringParameter(u"Find", {PP::ppUnique, PP::ppUpper},
                                                      u"Value to search for in name and captions."));
            for (const char16_t* name : {u"MaxRecords", u"NameWhenEmpty", u"Sort", u"Subtable", u"Table"})
                parameters.push_back(RecordQueryParameters({name})[0]);
            return parameters;
        }(),
        std::vector<TFieldDeclaration>{}, OnTable<TTableAccess::taRead, &TTableQueries::ShowTableItems>);
    return declaration;
}

}  // namespace molvex

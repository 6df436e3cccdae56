#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

namespace {

const char16_t kSortTables[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Table]/[Name], [Caption1], "
    u"[Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], [Caption8], [Caption9], "
    u"[Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. [Caption1].[Ascending]";

}  // namespace

const TCommandDeclaration& ShowTablesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Tables", u"Table", u"BCF7A6C9-2B2B-4207-979B-F195995048EE", u"Shows the tables.",
                        ListingParameters(kSortTables), &ShowTableDeclaration(), RunShowTables);
    return declaration;
}

}  // namespace molvex

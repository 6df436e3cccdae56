#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "database/DatabaseList.h"

namespace molvex {

namespace {

const char16_t kSortDatabases[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
    u"[Database]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
    u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
    u"(Desc), e.g. [Caption1].[Ascending]";

void RunShowDatabases(TDataCommand& command) { DatabaseList().ShowDatabases(command); }

}  // namespace

// One record per database, each the record of "Show Database".
const TCommandDeclaration& ShowDatabasesDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Databases",
        .Group = u"Database",
        .Id = u"B97375EA-815C-4F36-8C57-B7758FD9CA9E",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnSysTech, N::cnUid},
        .Description = u"Shows the databases of the server.",
        .Parameters = ListingParameters(kSortDatabases),
        .FieldsOf = &ShowDatabaseDeclaration(),
        .Run = RunShowDatabases,
    };
    return declaration;
}

}  // namespace molvex

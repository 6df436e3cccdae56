/*
 * Declares the command that lists the databases of the server, with the usual listing parameters
 * and a sort description of its own. The database list writes the records.
 */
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
    // Passes the address of the other declaration instead of a field list. The call builds that
    // declaration first if needed, so the order in which commands are registered does not matter.
    static const TCommandDeclaration declaration =
        CommandDeclaration(ServerAccess(THttpCommandKind::ckRead, kSysTechNeeded), u"Show Databases", u"Database",
                           u"B97375EA-815C-4F36-8C57-B7758FD9CA9E", u"Shows the databases of the server.",
                           ListingParameters(kSortDatabases), &ShowDatabaseDeclaration(), RunShowDatabases);
    return declaration;
}

}  // namespace molvex

#include "api/commands/Table/Link/LinkCommands.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

// The list guards the operation itself.
void DeleteLink(TDatabase& database, TDataCommand& command) { database.Links().DeleteLink(command); }

}  // namespace

const TCommandDeclaration& DeleteLinkDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Delete Link",
        .Group = u"Table/Link",
        .Id = u"C7D25B3A-8E1F-4A64-9B2C-5F0E3D7A1C98",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes one or multiple links.",
        .Parameters = {TableStringParameter(u"Link", {PP::ppNeeded, PP::ppUpper}, kLinkParameterLink)},
        .RunDatabase = DeleteLink,
    };
    return declaration;
}

}  // namespace molvex

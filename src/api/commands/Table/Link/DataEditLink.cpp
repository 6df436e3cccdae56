#include "api/commands/Table/Link/LinkCommands.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

// The list guards the operation itself.
void EditLink(TDatabase& database, TDataCommand& command) { database.Links().EditLink(command); }

}  // namespace

const TCommandDeclaration& EditLinkDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Link",
        .Group = u"Table/Link",
        .Id = u"4E1A9C7D-B5F2-4D38-A6E0-2C8B7F3D9E51",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a link.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.push_back(LinkParameter());
                parameters.push_back(
                    TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the link ([Name])."));
                return parameters;
            }(),
        .FieldsOf = &ShowLinkDeclaration(),
        .RunDatabase = EditLink,
    };
    return declaration;
}

}  // namespace molvex

/*
 * Declares the administrator's command that renames a link or changes its captions. The link list
 * reads the new values from the command itself.
 */
#include "api/commands/Table/Link/LinkCommands.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

// The list guards the operation itself.
void EditLink(TDatabase& database, TDataCommand& command) { database.Links().EditLink(command); }

}  // namespace

const TCommandDeclaration& EditLinkDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Link", u"Table/Link", u"4E1A9C7D-B5F2-4D38-A6E0-2C8B7F3D9E51", u"Edits a link.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // Link selects the link to change, while Name below carries its new name. Name is not
            // marked as needed, so captions can be edited alone.
            parameters.push_back(LinkParameter());
            parameters.push_back(
                TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the link ([Name])."));
            return parameters;
        }(),
        &ShowLinkDeclaration(), EditLink, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

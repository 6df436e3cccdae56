/*
 * Declares the administrator's command that links a source table to a destination table. The
 * parameters name the link and both tables, and say which fields, fixed items and sums shape the
 * mapping. A run passes the whole command to the database's link list inside a guard.
 */
#include "api/commands/Table/Link/LinkCommands.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

void CreateLink(TDatabase& database, TDataCommand& command) {
    // The lambda captures by reference, so it must run before Guarded returns. Creating is guarded
    // here, whereas deleting and editing leave that to the list.
    command.Guarded(u"A61F3C9E-4B2D-4E87-8C15-D7A0E2B94F36", [&] { database.Links().CreateLink(command); });
}

}  // namespace

const TCommandDeclaration& CreateLinkDeclaration() {
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Link", u"Table/Link", u"2B9E7D14-C3A6-4F58-B0E1-9D4C6A8F3B27", u"Creates a link.",
        [] {
            std::vector<TParameterDeclaration> parameters = CaptionParameters();
            // Matters beyond links: Import Table asks for a table that no derivation link feeds.
            parameters.push_back(
                {u"Derivation",
                 THttpCommandParameterKind::pkBoolean,
                 {PP::ppUnique},
                 u"False",
                 nullptr,
                 u"If 'True' the destination table is a subset of the source table. Any change in the source "
                 u"table changes the destination table. The destination table cannot be changed with commands "
                 u"like 'Set Records' or 'Update Records'. The default value is 'False'."});
            parameters.push_back(TableNameParameter(u"Destination", u"Destination table of the link ([SourceTable])."));
            // Not marked unique, unlike Link, as each line pairs just one source field with one
            // destination field.
            parameters.push_back(TableStringParameter(
                u"Field", {PP::ppUpper}, u"Number or text field to be linked. ([SourceField].[DestinationField])."));
            parameters.push_back(TableStringParameter(u"Fixed", {PP::ppUpper},
                                                      u"Copies only values from the source table with the 'fixed' "
                                                      u"item ([Dimension].[Item]). This is a kind of filter."));
            // The name of the new link, hence spelled out here instead of using LinkParameter as
            // the commands on an existing link do.
            parameters.push_back(
                TableStringParameter(u"Link", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, kLinkParameterLink));
            parameters.push_back(TableNameParameter(u"Source", u"Source table of the link ([SourceTable])."));
            parameters.push_back(TableStringParameter(
                u"Sum", {PP::ppUpper},
                u"Builds the sum of the source dimension ([Dimension]). By default equal dimensions in source and "
                u"destination table are mapped. With 'Sum' the dimension is not mapped but a sum is calculated."));
            return parameters;
        }(),
        &ShowLinkDeclaration(), CreateLink, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

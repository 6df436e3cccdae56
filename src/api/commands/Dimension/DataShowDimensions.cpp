/*
 * Declares the command that lists dimensions, optionally limited to one group. The handler turns
 * the group text into an option and leaves the listing to the dimension list. The answer has the
 * record of the single-dimension command, whose declaration is passed by address in place of a
 * field list.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/UtilFixedDimension.h"

namespace molvex {

namespace {

// The Group parameter receives a pointer to this list, so it must not become a local of the
// function that builds the parameters.
const TStringList kDimensionGroups = {u"All", u"Date", u"Time", u"DateTime", u"Custom"};

// Without a Group every dimension is listed, the declared default "All" unread.
void RunShowDimensions(TDatabase& database, TDataCommand& command) {
    TShowDimensionsOptions options;
    // The order of the two tests matters: the text is parsed only when Group was given, and a text
    // that fails to parse ends the command without a listing.
    if (command.Given(u"Group") && !ParseDimensionGroup(command.Output(), command.Text(u"Group"), options.Group))
        return;
    database.Dimensions().ShowDimensions(options, command);
}

}  // namespace

const TCommandDeclaration& ShowDimensionsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Dimensions", u"Dimension", u"17512FF2-9FF1-4B9C-927C-2ABA4594617A", u"Shows the dimensions.",
        [] {
            using PK = THttpCommandParameterKind;
            using PP = THttpCommandParameterProperty;
            std::vector<TParameterDeclaration> parameters =
                ListingParameters(ObjectSortDescription<kDimensionKeyword>());
            // Group goes second: Find, MaxRecords, Sort becomes Find, Group, MaxRecords, Sort. The
            // position begin() + 1 requires that the listing parameters are not empty.
            parameters.insert(
                parameters.begin() + 1,
                {u"Group",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 u"All",
                 &kDimensionGroups,
                 u"Group of the dimension (long and short): All (A), Date (D), Time (T), DateTime (DT) or "
                 u"Custom (C). The default value is 'All'."});
            return parameters;
        }(),
        &ShowDimensionDeclaration(), RunShowDimensions);
    return declaration;
}

}  // namespace molvex

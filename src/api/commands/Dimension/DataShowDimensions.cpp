#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/UtilFixedDimension.h"

namespace molvex {

namespace {

const char16_t kSortDimensions[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
    u"[Dimension]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
    u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
    u"(Desc), e.g. [Caption1].[Ascending]";

const TStringList kDimensionGroups = {u"All", u"Date", u"Time", u"DateTime", u"Custom"};

// Without a Group every dimension is listed, the declared default "All" unread.
void RunShowDimensions(TDatabase& database, TDataCommand& command) {
    TShowDimensionsOptions options;
    if (command.Given(u"Group") && !ParseDimensionGroup(command.Output(), command.Text(u"Group"), options.Group))
        return;
    database.Dimensions().ShowDimensions(options, command);
}

}  // namespace

const TCommandDeclaration& ShowDimensionsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Dimensions",
        .Group = u"Dimension",
        .Id = u"17512FF2-9FF1-4B9C-927C-2ABA4594617A",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the dimensions.",
        .Parameters =
            [] {
                using PK = THttpCommandParameterKind;
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters = ListingParameters(kSortDimensions);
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
        .FieldsOf = &ShowDimensionDeclaration(),
        .RunDatabase = RunShowDimensions,
    };
    return declaration;
}

}  // namespace molvex

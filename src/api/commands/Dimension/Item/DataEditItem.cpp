#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> EditItemParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = {
        {u"Attribute", PK::pkString, {}, nullptr, nullptr, kItemParameterAttribute}};
    for (const TParameterDeclaration& caption : CaptionParameters()) parameters.push_back(caption);
    parameters.push_back(DimensionParameter());
    parameters.push_back(ItemParameter());
    parameters.push_back({u"Name",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppUnique},
                          nullptr,
                          nullptr,
                          u"New name of the dimension item ([Name])."});
    return parameters;
}

void RunEditItem(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().EditItem(command);
}

}  // namespace

const TCommandDeclaration& EditItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Item",
        .Group = u"Dimension/Item",
        .Id = u"B8554382-D436-468F-A022-62003165A0BC",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Edits a dimension item.",
        .Parameters = EditItemParameters(),
        .FieldsOf = &ShowItemDeclaration(),
        .Run = RunEditItem,
    };
    return declaration;
}

}  // namespace molvex

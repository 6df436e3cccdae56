#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> CreateItemParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = {
        {u"Attribute", PK::pkString, {}, nullptr, nullptr, kItemParameterAttribute}};
    for (const TParameterDeclaration& caption : CaptionParameters()) parameters.push_back(caption);
    parameters.push_back(DimensionParameter());
    parameters.push_back(
        {u"Item", PK::pkString, {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, kItemParameterItem});
    return parameters;
}

void RunCreateItem(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().CreateItem(command);
}

}  // namespace

const TCommandDeclaration& CreateItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Item",
        .Group = u"Dimension/Item",
        .Id = u"DACF7C3B-209B-458C-8E99-C58F51AFED1D",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Creates a dimension item.",
        .Parameters = CreateItemParameters(),
        .FieldsOf = &ShowItemDeclaration(),
        .Run = RunCreateItem,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ShowConversionItemsFields() {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = {
        {u"Dimension", FK::fkString, {}, kDimensionFieldDimension},
        {u"DimensionOriginalName", FK::fkString, {}, u"Original name of the dimension when the database was created."},
    };
    std::vector<TFieldDeclaration> item = ItemFields();
    fields.insert(fields.end(), item.begin(), item.end());
    return fields;
}

void RunShowConversionItems(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowConversionItems(command);
}

}  // namespace

const TCommandDeclaration& ShowConversionItemsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Conversion Items",
        .Group = u"Dimension/Item",
        .Id = u"60AFD9CC-DC63-49DE-8BBF-5854050C3AD3",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows all conversion items of an item.",
        .Parameters = {DimensionParameter(), ItemParameter()},
        .Fields = ShowConversionItemsFields(),
        .Run = RunShowConversionItems,
    };
    return declaration;
}

}  // namespace molvex

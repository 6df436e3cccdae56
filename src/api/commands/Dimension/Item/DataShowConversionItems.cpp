#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ShowConversionItemsFields() {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = {
        {u"Dimension", FK::fkString, {}, u"Name of the dimension."},
        {u"DimensionOriginalName", FK::fkString, {}, u"Original name of the dimension when the database was created."},
        {u"Item", FK::fkString, {}, kItemFieldItem},
    };
    AddCaptionFields(fields);
    fields.push_back({u"Attributes", FK::fkString, {}, kItemFieldAttributes});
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
        .Parameters = {ItemDimensionParameter(), ItemParameter()},
        .Fields = ShowConversionItemsFields(),
        .Run = RunShowConversionItems,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& SetTableVisualDeclaration() {
    using N = THttpCommandNeeded;
    using K = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Set Table Visual",
        .Group = u"Table",
        .Id = u"1E350ED8-F745-421D-8F75-1B70586FD168",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualDatabaseParameters},
        .Description = u"Sets the visual script of a table.",
        .Parameters =
            {
                {u"Group",
                 K::pkString,
                 {PP::ppBrackets, PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"Starts a new group (name of the calculated field) in the visual script."},
                {u"GroupInfos",
                 K::pkString,
                 {PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"User defined informational text about the group."},
                // The system's own text, the same as GroupInfos'.
                {u"GroupText",
                 K::pkString,
                 {PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"User defined informational text about the group."},
                {u"Item",
                 K::pkString,
                 {PP::ppBrackets, PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"Starts a new item (name of the function) in the group."},
                {u"ItemColor", K::pkString, {PP::ppVisual}, u"Default", nullptr, u"Color of the item in the editor."},
                {u"ItemId",
                 K::pkString,
                 {PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"Unique ID of the item. It is used by other items to reference the item as input."},
                {u"ItemInput",
                 K::pkString,
                 {PP::ppVisual},
                 nullptr,
                 nullptr,
                 u"Values from other items (referenced via 'ItemId') needed for the calculations."},
                {u"ItemX",
                 K::pkInteger,
                 {PP::ppVisual},
                 u"0",
                 nullptr,
                 u"Horizontal position (pixels) of the item in the editor. The default value is '0'."},
                {u"ItemY",
                 K::pkInteger,
                 {PP::ppVisual},
                 u"0",
                 nullptr,
                 u"Vertical position (pixels) of the item in the editor. The default value is '0'."},
                TableParameter(),
            },
        .RunDatabase = RunSetTableVisual,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> TablecalculationVisualParameters() {
    using K = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return {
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
        {u"GroupText",
         K::pkString,
         {PP::ppVisual},
         nullptr,
         nullptr,
         u"Visual items in text format (expression tree). E.g. Multiplication(Field(\"Amount\"),Field(\"Price\"))."},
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
        TablecalculationParameter(),
    };
}

TCommandDeclaration SetTablecalculationVisualMade() {
    TCommandDeclaration declaration = WriteDeclaration(
        u"Set Tablecalculation Visual", kTablecalculationGroup, u"E7D03A5C-86B1-4E29-9C4F-B1A6D2E8F354",
        u"Sets the visual script of a tablecalculation.", TablecalculationVisualParameters(),
        OnTablecalculations<TTableAccess::taWrite, &TTablecalculationList::SetTablecalculationVisual>);
    declaration.Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualDatabaseParameters};
    return declaration;
}

}  // namespace

const TCommandDeclaration& SetTablecalculationVisualDeclaration() {
    static const TCommandDeclaration declaration = SetTablecalculationVisualMade();
    return declaration;
}

}  // namespace molvex

#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ItemFields() {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = {
        {u"Dimension", FK::fkString, {}, u"Name of the dimension."},
        {u"Tree",
         FK::fkString,
         {},
         u"If 'Item' contains a tree sum item, 'Tree' contains the tree, otherwise it is empty."},
        {u"Item",
         FK::fkString,
         {},
         u"If 'Tree' is filled, 'Item' contains a tree sum item otherwise it contains a dimension item."}};
    AddCaptionFields(fields);
    return fields;
}

}  // namespace

const TCommandDeclaration& ShowSubtableItemsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Subtable Items", kSubtableGroup, u"37B02AF5-C7C3-409A-BB46-2B7F94522B41",
                        u"Shows subtable items.", {SubtableParameter(), TableParameter()}, ItemFields(),
                        OnSubtables<TTableAccess::taRead, OnKey<&TSubtableList::ShowSubtableItems>>);
    return declaration;
}

}  // namespace molvex

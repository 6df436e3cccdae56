/*
 * Lists the items and tree sums of one subtable under the read right on its table. The row is the
 * shared tree item row, led here by the dimension because a subtable can mix several.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> ItemFields() {
    return TreeItemFields({u"Dimension", TFieldKind::fkString, {}, u"Name of the dimension."});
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

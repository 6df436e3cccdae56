/*
 * Runs the clear command on the table named by Table, once the write right is confirmed. OnKeys
 * then passes the names from all Subtable lines, each a comma list, to
 * TSubtableList::ClearSubtable.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

const TCommandDeclaration& ClearSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Clear Subtable", kSubtableGroup, u"7322B47C-A7EB-4478-AC33-A4165F5E308A",
                         u"Removes all items and sums from a subtable. The items of the dimension and the sums of the "
                         u"trees are not deleted.",
                         {SubtableListParameter(), TableParameter()},
                         OnSubtables<TTableAccess::taWrite, OnKeys<&TSubtableList::ClearSubtable>>);
    return declaration;
}

}  // namespace molvex

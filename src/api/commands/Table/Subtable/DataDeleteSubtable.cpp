/*
 * Deletes the subtables named on any number of Subtable lines, after one write check on the table
 * that holds them; OnKeys collects the names.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

const TCommandDeclaration& DeleteSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Delete Subtable", kSubtableGroup, u"22AA1212-60E3-4017-ACD3-7A093FB1B604",
                         u"Deletes one or multiple subtable.", {SubtableListParameter(), TableParameter()},
                         OnSubtables<TTableAccess::taWrite, OnKeys<&TSubtableList::DeleteSubtable>>);
    return declaration;
}

}  // namespace molvex

/*
 * Shows one subtable under the read right; the copy, create, edit and listing commands of the
 * group also build their declarations from this one.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

const TCommandDeclaration& ShowSubtableDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Subtable", kSubtableGroup, u"4F450727-ECD1-48CA-AC1C-A0FF92F4DC5C", u"Shows a subtable.",
                        {SubtableParameter(), TableParameter()}, SubtableFields(),
                        OnSubtables<TTableAccess::taRead, OnKey<&TSubtableList::ShowSubtable>>);
    return declaration;
}

}  // namespace molvex

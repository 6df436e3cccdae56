/*
 * Declares the edit command. EditSubtable is given to OnSubtables without an OnKey adapter, so it
 * gets the whole command and binds its own lines.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> EditParameters() {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    // Declared without ppNeeded, unlike Copy in "Copy Subtable", so a request may change the
    // captions alone.
    parameters.push_back(
        TableStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique}, u"New name of the subtable ([Name])."));
    parameters.push_back(SubtableParameter());
    parameters.push_back(TableParameter());
    return parameters;
}

}  // namespace

const TCommandDeclaration& EditSubtableDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Edit Subtable", kSubtableGroup, u"12E0A70A-3871-4BA7-9573-60763D154ED4", u"Edits a subtable.",
        EditParameters(), &ShowSubtableDeclaration(), OnSubtables<TTableAccess::taWrite, &TSubtableList::EditSubtable>);
    return declaration;
}

}  // namespace molvex

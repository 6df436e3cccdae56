/*
 * Declares the copy command: after the write check on the table, OnCopy passes CopySubtable the
 * source name from Subtable and the new name from Copy.
 */
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> CopyParameters() {
    using PP = THttpCommandParameterProperty;
    return {TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, u"Name of the copy ([Copy])."),
            SubtableParameter(), TableParameter()};
}

}  // namespace

const TCommandDeclaration& CopySubtableDeclaration() {
    // Building this static calls ShowSubtableDeclaration, so that declaration is built first.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Subtable", kSubtableGroup, u"173C8E3C-E2F3-445F-AFD3-6C6606D050B5",
                         u"Copies a subtable.", CopyParameters(), &ShowSubtableDeclaration(),
                         OnSubtables<TTableAccess::taWrite, OnCopy<&TSubtableList::CopySubtable>>);
    return declaration;
}

}  // namespace molvex

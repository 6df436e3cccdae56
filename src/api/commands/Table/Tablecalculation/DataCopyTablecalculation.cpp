/*
 * Declares the command that copies one tablecalculation of the named table, with the write right
 * on that table.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> CopyTablecalculationParameters() {
    using PP = THttpCommandParameterProperty;
    return {TableStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, u"Name of the copy ([Copy])."),
            TableParameter(), TablecalculationParameter()};
}

}  // namespace

const TCommandDeclaration& CopyTablecalculationDeclaration() {
    // The address of the Show Tablecalculation declaration stays valid as long as this one lives:
    // that static is complete before this one is, so it is destroyed later.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Copy Tablecalculation", kTablecalculationGroup, u"F2C94B07-1D6E-4A83-B5F0-7E2A8C3D9B61",
        u"Copies a tablecalculation.", CopyTablecalculationParameters(), &ShowTablecalculationDeclaration(),
        OnTablecalculations<TTableAccess::taWrite, OnCopy<&TTablecalculationList::CopyTablecalculation>>);
    return declaration;
}

}  // namespace molvex

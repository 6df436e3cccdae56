/*
 * Declares the command that deletes the named tablecalculations of one table, with the write right
 * on it.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

// The static below is const, so the property is set on a local here before the finished
// declaration is returned.
TCommandDeclaration DeleteTablecalculationMade() {
    TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Tablecalculation", kTablecalculationGroup, u"4B8E2D70-C9A3-4F15-A6D1-0E7F5B3C92A8",
        u"Deletes one or multiple tablecalculations.", {TableParameter(), TablecalculationListParameter()},
        OnTablecalculations<TTableAccess::taWrite, OnKeys<&TTablecalculationList::DeleteTablecalculation>>);
    // Replaces the whole property list instead of adding to it.
    declaration.Properties = {THttpCommandProperty::cpNoFields};
    return declaration;
}

}  // namespace

const TCommandDeclaration& DeleteTablecalculationDeclaration() {
    static const TCommandDeclaration declaration = DeleteTablecalculationMade();
    return declaration;
}

}  // namespace molvex

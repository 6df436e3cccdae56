/*
 * Declares the command that lists the tablecalculations of one table, with the read right on it.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

// A named array because it serves as a template argument below, where a string literal is not
// allowed.
constexpr char16_t kTablecalculationKeyword[] = u"Tablecalculation";

// OnTablecalculations passes its operation just the list and the command, so this wrapper supplies
// the third argument of ShowRecords.
void ShowTablecalculations(TTablecalculationList& tablecalculations, TDataCommand& command) {
    ShowRecords(tablecalculations, command, u"E8B15C2D-4F7A-4903-96C1-2A5D0E8F7B36");
}

}  // namespace

const TCommandDeclaration& ShowTablecalculationsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tablecalculations", kTablecalculationGroup, u"8E1F4A63-2C7B-4D95-B36E-D05A9F1C7B28",
        u"Shows the tablecalculations.", TableListingParameters(ObjectSortDescription<kTablecalculationKeyword>()),
        &ShowTablecalculationDeclaration(), OnTablecalculations<TTableAccess::taRead, ShowTablecalculations>);
    return declaration;
}

}  // namespace molvex

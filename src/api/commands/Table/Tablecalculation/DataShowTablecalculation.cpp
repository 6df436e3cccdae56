/*
 * Declares the command that reads one tablecalculation, with the read right on its table. Other
 * declarations keep its address, so it has to remain a static returned by reference.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

const TCommandDeclaration& ShowTablecalculationDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tablecalculation", kTablecalculationGroup, u"3C5E8A17-94D2-4B6F-A0E3-1F7B2D9C6E45",
        u"Shows a tablecalculation.", {TableParameter(), TablecalculationParameter()}, TablecalculationFields(),
        OnTablecalculations<TTableAccess::taRead, OnKey<&TTablecalculationList::ShowTablecalculation>>);
    return declaration;
}

}  // namespace molvex

/*
 * Declares the command that reads the visual script of one tablecalculation, with the read right
 * on its table, as records of a name and a value.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

std::vector<TFieldDeclaration> TablecalculationVisualFields() {
    using FK = TFieldKind;
    // Both fields are strings, so a number in the script is declared as text too.
    return {{u"Name", FK::fkString, {}, u"Name of the visual script item, e.g. Group, Item, Input..."},
            {u"Value", FK::fkString, {}, u"Value of the visual script item."}};
}

}  // namespace

const TCommandDeclaration& ShowTablecalculationVisualDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tablecalculation Visual", kTablecalculationGroup, u"D64B0E92-7A1C-4F38-8E5D-2B9C6A1F3E07",
        u"Shows the visual script of a tablecalculation.", {TableParameter(), TablecalculationParameter()},
        TablecalculationVisualFields(),
        OnTablecalculations<TTableAccess::taRead, OnKey<&TTablecalculationList::ShowTablecalculationVisual>>);
    return declaration;
}

}  // namespace molvex

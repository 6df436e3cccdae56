/*
 * Declares the command that sets the visual script of one tablecalculation. The run finds the
 * table with the write right, then the tablecalculation in it, and calls the setter on that
 * object; if either is not found, nothing is set.
 */
#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> TablecalculationVisualParameters() {
    std::vector<TParameterDeclaration> parameters = VisualScriptParameters(kTableParameterGroupText);
    parameters.push_back(TableParameter());
    parameters.push_back(TablecalculationParameter());
    return parameters;
}

TCommandDeclaration SetTablecalculationVisualMade() {
    TCommandDeclaration declaration = WriteDeclaration(
        u"Set Tablecalculation Visual", kTablecalculationGroup, u"E7D03A5C-86B1-4E29-9C4F-B1A6D2E8F354",
        u"Sets the visual script of a tablecalculation.", TablecalculationVisualParameters(),
        OnTablecalculation<TTableAccess::taWrite, &TTablecalculation::SetTablecalculationVisual>);
    // The assignment replaces the list, so both properties have to be given together.
    declaration.Properties = {THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualDatabaseParameters};
    return declaration;
}

}  // namespace

const TCommandDeclaration& SetTablecalculationVisualDeclaration() {
    static const TCommandDeclaration declaration = SetTablecalculationVisualMade();
    return declaration;
}

}  // namespace molvex

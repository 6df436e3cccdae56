#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kVariableParameterVariable[] = u"Name of the variable ([Variable]).";

// The one existing variable a command works on.
inline TParameterDeclaration VariableParameter() { return ObjectParameter(u"Variable", kVariableParameterVariable); }
inline constexpr char16_t kVariableParameterValue[] = u"Sets the text value of the variable.";
// The settings of "Create Variable" and "Edit Variable": the captions, the new name of an edit, the
// variable (a new one, or the existing one an edit changes) and its value.
inline std::vector<TParameterDeclaration> VariableParameters(bool edit) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    if (edit) parameters.push_back(NewNameParameter(u"New name of the variable ([Name])."));
    parameters.push_back(CreatedOrEditedParameter(u"Variable", kVariableParameterVariable, edit));
    parameters.push_back(
        {u"Value", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kVariableParameterValue});
    return parameters;
}

}  // namespace molvex

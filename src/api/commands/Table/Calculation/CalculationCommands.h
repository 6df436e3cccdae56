#pragma once

#include <algorithm>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/Table/TableCommands.h"
#include "database/Database.h"
#include "foundation/UtilString.h"
#include "model/calculations/CalculationList.h"

namespace molvex {

inline constexpr char16_t kCalculationParameterCalculation[] = u"Name of the calculation ([Calculation]).";
inline constexpr char16_t kCalculationParameterStep[] = u"Name of the step ([Step]). A calculation consists of steps.";
inline constexpr char16_t kCalculationParameterCreateRecords[] =
    u"If 'True' the step creates new records. The default value is 'False'.";
inline constexpr char16_t kCalculationParameterTable[] = u"Name of the table that the step uses ([Table]).";

// CALCULATION as the commands on one existing calculation declare it.
inline TParameterDeclaration CalculationParameter() {
    return ObjectParameter(u"Calculation", kCalculationParameterCalculation);
}

// STEP as the commands on one existing step declare it.
inline TParameterDeclaration StepParameter() { return ObjectParameter(u"Step", kCalculationParameterStep); }

// The record of one calculation: "Show Calculation" declares it, the others answer with it.
inline std::vector<TFieldDeclaration> CalculationFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Calculation", FK::fkString, {}, u"Name of the calculation."}},
                           {{u"Steps", FK::fkInteger, {}, u"Number of steps of the calculation."},
                            {u"Permission", FK::fkString, {}, u"Calculation permissions of the actual user."}});
}

// The record of one step: "Show Step" declares it, the others answer with it.
inline std::vector<TFieldDeclaration> StepFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Step", FK::fkString, {}, u"Name of the step."}},
                           {{u"Table", FK::fkString, {}, u"Table of the step."},
                            {u"CreateRecords", FK::fkBoolean, {}, u"If 'True' the step creates new table records."},
                            {u"Sort", FK::fkInteger, {}, u"Sort number of the step."}});
}

// The command's own parameters, in their order of names, with the ten captions where "Caption"
// falls among them ("Calculation" before, "CreateRecords" after).
inline std::vector<TParameterDeclaration> WithCaptionParameters(std::vector<TParameterDeclaration> parameters) {
    const auto after = std::find_if(parameters.begin(), parameters.end(), [](const TParameterDeclaration& p) {
        return StrCompareText(p.Name, u"Caption") > 0;
    });
    const std::vector<TParameterDeclaration> captions = CaptionParameters();
    parameters.insert(after, captions.begin(), captions.end());
    return parameters;
}

// A command that hands itself to one operation of the database's calculation list.
template <auto Operation>
void RunCalculationOperation(TDatabase& database, TDataCommand& command) {
    (database.Calculations().*Operation)(command);
}

// A step command: the calculation CALCULATION names hands the operation its step list.
template <auto Operation>
void RunStepListOperation(TDatabase& database, TDataCommand& command) {
    if (TCalculation* calculation = database.Calculations().FindObject(command))
        (calculation->Steps().*Operation)(command);
}

// A command on one step: the step STEP names in the calculation CALCULATION names.
template <auto Operation>
void RunStepOperation(TDatabase& database, TDataCommand& command) {
    if (TCalculation* calculation = database.Calculations().FindObject(command))
        if (TStep* step = calculation->Steps().FindStep(command)) (step->*Operation)(command);
}

const TCommandDeclaration& ShowCalculationDeclaration();
const TCommandDeclaration& ShowStepDeclaration();

}  // namespace molvex

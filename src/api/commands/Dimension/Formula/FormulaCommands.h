#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/registry/CommandDeclaration.h"
#include "database/Database.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaList.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kFormulaKeyword[] = u"Formula";
inline constexpr char16_t kFormulaParameterFormula[] =
    u"Name of the formula ([Formula]). A formula is a flat structure of a dimension. A Formula is build of items and "
    u"sums. Sums are calculated with functions.";
inline constexpr char16_t kFormulaParameterDefault[] =
    u"If 'True' the formula becomes the default formula. The formula name '<Default>' is a reference to the default "
    u"formula. The default value is 'False'.";
inline constexpr char16_t kFormulaParameterInput[] =
    u"Input function, e.g. Rubric(\"Turnover\") - Rubric(\"Costs\") + ItemRange(\"10000\",\"20000\") - "
    u"Item(\"110002\")";
inline constexpr char16_t kFormulaParameterInvisible[] =
    u"If 'True' the sum is not shown at output. The default value is 'False'.";
inline constexpr char16_t kFormulaParameterRubric[] = u"Additional text for classification ([Text]).";
inline constexpr char16_t kFormulaParameterSum[] = u"Name of the formula sum ([Sum]).";

// The one formula a command works on, and the formulas of the commands that take a list of them.
inline TParameterDeclaration FormulaParameter(bool upper = true) {
    return upper ? ObjectParameter(kFormulaKeyword, kFormulaParameterFormula)
                 : ObjectNameParameter(kFormulaKeyword, kFormulaParameterFormula);
}

inline TParameterDeclaration FormulaListParameter() {
    return ObjectListParameter(kFormulaKeyword, kFormulaParameterFormula);
}

// The formula record: name, captions, the default flag and the counters.
inline std::vector<TFieldDeclaration> FormulaFields() {
    using FK = TFieldKind;
    return CaptionedFields(
        {{u"Formula", FK::fkString, {}, u"Name of the formula."}},
        {
            {u"Default", FK::fkBoolean, {}, u"If 'True' the formula name '<Default>' is a reference to this formula."},
            {u"Sums", FK::fkInteger, {}, u"Number of sums of the formula."},
            {u"Items", FK::fkInteger, {}, u"Number of items of the formula."},
        });
}

// The row of a sum or item row in the listings; nameDescription tells the Name field.
inline std::vector<TFieldDeclaration> FormulaRowFields(const char16_t* nameDescription) {
    using FK = TFieldKind;
    return CaptionedFields(
        {{u"Type", FK::fkString, {}, u"Type of the item: Item or Sum."}, {u"Name", FK::fkString, {}, nameDescription}},
        {
            {u"Attributes", FK::fkString, {}, u"List of the dimension item attributes."},
            {u"Rubric", FK::fkString, {}, u"Rubric of the formula item."},
            {u"Factor", FK::fkDouble, {}, u"Factor of the formula item."},
            {u"Invisible", FK::fkBoolean, {}, u"If 'True' the item is invisible."},
            {u"Input", FK::fkString, {}, u"Input for the KPI function of a sum."},
        });
}

// The settings of "Create Formula Sum" and "Edit Formula Sum": captions, dimension, factor, flag,
// input, the new name of an edit, rubric, the sum and the formula.
inline std::vector<TParameterDeclaration> FormulaSumParameters(bool edit) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    parameters.push_back(DimensionParameter());
    parameters.push_back(FactorParameter());
    parameters.push_back(FormulaParameter());
    parameters.push_back({u"Input", PK::pkString, {PP::ppUnique}, nullptr, nullptr, kFormulaParameterInput});
    parameters.push_back(SwitchParameter(u"Invisible", u"False", kFormulaParameterInvisible));
    if (edit) parameters.push_back(NewNameParameter(u"New name of the formula sum ([Name])."));
    parameters.push_back(
        {u"Rubric", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kFormulaParameterRubric});
    parameters.push_back(CreatedOrEditedParameter(u"Sum", kFormulaParameterSum, edit));
    return parameters;
}

// Dimension, formula and the Item lines of the item commands.
inline std::vector<TParameterDeclaration> FormulaItemParameters(const char16_t* description) {
    return {DimensionParameter(), FormulaParameter(), ObjectListParameter(u"Item", description)};
}

}  // namespace molvex

#pragma once

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ListingDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kDimensionKeyword[] = u"Dimension";
inline constexpr const auto& kDimensionParameterDimension = kParameterDimension;
inline constexpr char16_t kDimensionParameterStandardAttribute[] =
    u"Standard attribute of the dimension ([Size],[Color],[StorageLocation]).";
inline constexpr char16_t kDimensionFieldDimension[] = u"Name of the dimension.";

// SumsOnly of the listings of a tree, subtree or formula: false unless given.
inline TParameterDeclaration SumsOnlyParameter() {
    return SwitchParameter(u"SumsOnly", u"False", u"If 'True' only sums are shown. The default value is 'False'.");
}

// The one dimension a command works on, and the dimensions of the commands that take a list of them.
inline TParameterDeclaration DimensionParameter() {
    return ObjectParameter(kDimensionKeyword, kDimensionParameterDimension);
}

inline TParameterDeclaration DimensionListParameter() {
    return ObjectListParameter(kDimensionKeyword, kDimensionParameterDimension);
}

// Factor of a tree or formula sum.
inline TParameterDeclaration FactorParameter() {
    return {u"Factor",
            THttpCommandParameterKind::pkDouble,
            {THttpCommandParameterProperty::ppUnique},
            nullptr,
            nullptr,
            kParameterFactor};
}

// Dimension, then FIND, MAXRECORDS and SORT, as the listings of a dimension's trees, formulas,
// subtrees, distributions and items declare them.
template <const char16_t* Keyword>
std::vector<TParameterDeclaration> ObjectListingParameters() {
    std::vector<TParameterDeclaration> parameters = ListingParameters(ObjectSortDescription<Keyword>());
    parameters.insert(parameters.begin(), DimensionParameter());
    return parameters;
}

// The settings of "Create Dimension" and "Edit Dimension": Caption1 to Caption10, CaptionText1 to
// CaptionText10, the dimension (a new one, or the existing one an edit changes), the new name of an
// edit, and the standard attributes.
inline std::vector<TParameterDeclaration> DimensionParameters(bool edit) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static constexpr const char16_t* names[] = {u"CaptionText1", u"CaptionText2", u"CaptionText3", u"CaptionText4",
                                                u"CaptionText5", u"CaptionText6", u"CaptionText7", u"CaptionText8",
                                                u"CaptionText9", u"CaptionText10"};
    static constexpr const char16_t* descriptions[] = {
        u"Alternative text of caption 1, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 2, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 3, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 4, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 5, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 6, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 7, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 8, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 9, e.g. 'English', 'Deutsch' or 'Italiano'.",
        u"Alternative text of caption 10, e.g. 'English', 'Deutsch' or 'Italiano'."};
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    for (size_t i = 0; i < std::size(names); ++i)
        parameters.push_back(
            {names[i], PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, descriptions[i]});
    parameters.push_back(CreatedOrEditedParameter(kDimensionKeyword, kDimensionParameterDimension, edit));
    if (edit) parameters.push_back(NewNameParameter(u"New name of the dimension ([Name])."));
    parameters.push_back(
        {u"StandardAttribute", PK::pkString, {}, nullptr, nullptr, kDimensionParameterStandardAttribute});
    return parameters;
}

}  // namespace molvex

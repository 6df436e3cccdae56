#pragma once

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ListingDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kDimensionKeyword[] = u"Dimension";
inline constexpr char16_t kDimensionParameterDimension[] = u"Name of the dimension ([Dimension]).";
inline constexpr char16_t kDimensionParameterStandardAttribute[] =
    u"Standard attribute of the dimension ([Size],[Color],[StorageLocation]).";
inline constexpr char16_t kDimensionFieldDimension[] = u"Name of the dimension.";

// SumsOnly of the listings of a tree, subtree or formula: false unless given.
inline TParameterDeclaration SumsOnlyParameter() {
    return {u"SumsOnly",
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            u"False",
            nullptr,
            u"If 'True' only sums are shown. The default value is 'False'."};
}

// A dimension, tree, formula, subtree, distribution or item as its commands declare it: the one
// existing object a command works on (one bracketed line, found by its name in any case); a new
// name, kept as written; or the objects of the commands that take a list of them (any number of
// lines, each a comma-separated list).
inline TParameterDeclaration ObjectParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return {name,
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            description};
}

inline TParameterDeclaration ObjectNameParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return {
        name,       THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, nullptr, nullptr,
        description};
}

inline TParameterDeclaration ObjectListParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return {name, THttpCommandParameterKind::pkString, {PP::ppNeeded, PP::ppUpper}, nullptr, nullptr, description};
}

inline TParameterDeclaration DimensionParameter() {
    return ObjectParameter(kDimensionKeyword, kDimensionParameterDimension);
}

inline TParameterDeclaration DimensionListParameter() {
    return ObjectListParameter(kDimensionKeyword, kDimensionParameterDimension);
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
    THttpCommandParameterPropertySet dimension{PP::ppBrackets, PP::ppNeeded, PP::ppUnique};
    if (edit) dimension.Include(PP::ppUpper);
    parameters.push_back({kDimensionKeyword, PK::pkString, dimension, nullptr, nullptr, kDimensionParameterDimension});
    if (edit)
        parameters.push_back({u"Name",
                              PK::pkString,
                              {PP::ppBrackets, PP::ppUnique},
                              nullptr,
                              nullptr,
                              u"New name of the dimension ([Name])."});
    parameters.push_back(
        {u"StandardAttribute", PK::pkString, {}, nullptr, nullptr, kDimensionParameterStandardAttribute});
    return parameters;
}

}  // namespace molvex

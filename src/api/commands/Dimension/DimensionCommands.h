#pragma once

#include <iterator>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kDimensionParameterDimension[] = u"Name of the dimension ([Dimension]).";
inline constexpr char16_t kDimensionParameterStandardAttribute[] =
    u"Standard attribute of the dimension ([Size],[Color],[StorageLocation]).";
inline constexpr char16_t kDimensionFieldDimension[] = u"Name of the dimension.";

// Dimension as the commands that work on one dimension declare it.
inline TParameterDeclaration DimensionParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Dimension",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            kDimensionParameterDimension};
}

// Dimension as the commands that take a list of dimensions declare it.
inline TParameterDeclaration DimensionListParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Dimension", THttpCommandParameterKind::pkString, {PP::ppNeeded, PP::ppUpper}, nullptr,
            nullptr,      kDimensionParameterDimension};
}

// Caption1 to Caption10, then CaptionText1 to CaptionText10, as "Create Dimension" and "Edit
// Dimension" take them.
inline std::vector<TParameterDeclaration> DimensionCaptionParameters() {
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
        parameters.push_back({names[i],
                              THttpCommandParameterKind::pkString,
                              {PP::ppBrackets, PP::ppUnique},
                              nullptr,
                              nullptr,
                              descriptions[i]});
    return parameters;
}

}  // namespace molvex

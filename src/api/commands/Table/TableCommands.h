#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kTableParameterTable[] = u"Name of the table ([Table]).";
inline constexpr char16_t kTableParameterDimension[] = u"Name of the dimension ([Dimension]).";
inline constexpr char16_t kTableParameterDirection[] = u"Move direction: [Up] or [Down].";
// The system's own text, unbalanced bracket and all.
inline constexpr char16_t kTableParameterDouble[] = u"Name of a number field ([Field]=.";
inline constexpr char16_t kTableParameterString[] = u"Name of a text field ([Field]).";
inline constexpr char16_t kTableFieldTable[] = u"Name of the table.";

// A string parameter of the group with its properties.
inline TParameterDeclaration TableStringParameter(const char16_t* name, THttpCommandParameterPropertySet properties,
                                                  const char16_t* description) {
    return {name, THttpCommandParameterKind::pkString, properties, nullptr, nullptr, description};
}

// Table as the commands that work on one table declare it.
inline TParameterDeclaration TableParameter() {
    using PP = THttpCommandParameterProperty;
    return TableStringParameter(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                kTableParameterTable);
}

}  // namespace molvex

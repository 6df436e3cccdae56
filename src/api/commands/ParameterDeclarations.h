#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The forms of parameter that the commands of every group declare alike; each command gives its
// parameter's name and text.

// Texts of parameters that commands of several groups declare alike.
inline constexpr char16_t kParameterAdjust[] =
    u"If 'True' protected command chars are replaced: '[' becomes '(', ']' becomes ')' and '=' becomes empty. The "
    u"default value is 'True'.";
inline constexpr char16_t kParameterCommand[] = u"Name of the command ([Command]).";
inline constexpr char16_t kParameterDateOffset[] =
    u"Moves the date dimension items by the offset. The default value is '0'. For example the month '2022-02' with "
    u"an offset of 5 becomes '2022-07'.";
inline constexpr char16_t kParameterIgnoreErrors[] =
    u"If 'True' errors are ignored. If 'False' the command is stopped and an error message is displayed. The "
    u"default value is 'False'.";
inline constexpr char16_t kParameterDimension[] = u"Name of the dimension ([Dimension]).";
inline constexpr char16_t kParameterDistribution[] =
    u"Name of the distribution ([Distribution]). A distribution contains items of a dimension. Each item has a "
    u"factor. The factor is used to distribute values over the items.";
inline constexpr char16_t kParameterFactor[] =
    u"A number value is changed via a factor ([NumberField].[Factor]). For example a factor of 1.25 adds 25% to the "
    u"value.";

// A text parameter with the properties the command gives it.
inline TParameterDeclaration StringParameterWith(const char16_t* name, THttpCommandParameterPropertySet properties,
                                                 const char16_t* description) {
    return {name, THttpCommandParameterKind::pkString, properties, nullptr, nullptr, description};
}

// A Boolean switch given once, with its default.
inline TParameterDeclaration SwitchParameter(const char16_t* name, const char16_t* defaultValue,
                                             const char16_t* description) {
    return {name,
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            defaultValue,
            nullptr,
            description};
}

// The one existing object a command works on: one bracketed line, found by its name in any case.
inline TParameterDeclaration ObjectParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(name, {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper}, description);
}

// The name of a new object, kept as written.
inline TParameterDeclaration ObjectNameParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(name, {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, description);
}

// The object of a create (a new name) or of an edit (the existing object it changes).
inline TParameterDeclaration CreatedOrEditedParameter(const char16_t* name, const char16_t* description, bool edit) {
    return edit ? ObjectParameter(name, description) : ObjectNameParameter(name, description);
}

// The objects of the commands that take a list of them: any number of lines, each a comma list.
inline TParameterDeclaration ObjectListParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(name, {PP::ppNeeded, PP::ppUpper}, description);
}

// DateOffset as the commands that move date items declare it.
inline TParameterDeclaration DateOffsetParameter() {
    return {u"DateOffset",
            THttpCommandParameterKind::pkInteger,
            {THttpCommandParameterProperty::ppUnique},
            u"0",
            nullptr,
            kParameterDateOffset};
}

// The new name an edit gives its object, optional and kept as written.
inline TParameterDeclaration NewNameParameter(const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(u"Name", {PP::ppBrackets, PP::ppUnique}, description);
}

}  // namespace molvex

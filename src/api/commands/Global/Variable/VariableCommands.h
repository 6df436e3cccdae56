#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kVariableParameterVariable[] = u"Name of the variable ([Variable]).";

// The one existing variable a command works on.
inline TParameterDeclaration VariableParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Variable",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            kVariableParameterVariable};
}
inline constexpr char16_t kVariableParameterValue[] = u"Sets the text value of the variable.";
// Coding, FieldSeparator and Quoted as "Export Variables" and "Import Variables" declare them.
inline TParameterDeclaration VariablesCodingParameter() {
    using PP = THttpCommandParameterProperty;
    static const TStringList codings = {u"Automatic", u"Ansi", u"Ascii", u"BigEndianUnicode",
                                        u"Unicode",   u"Utf7", u"Utf8"};
    return {u"Coding",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
            u"Automatic",
            &codings,
            u"Coding of the file: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), "
            u"Utf7 (Utf-7) or Utf8 (Utf-8). The default value is Automatic"};
}

inline TParameterDeclaration VariablesFieldSeparatorParameter() {
    using PP = THttpCommandParameterProperty;
    static const TStringList separators = {u"Circumflex", u"Comma", u"Semicolon", u"Tabulator", u"Pipe"};
    return {
        u"FieldSeparator",
        THttpCommandParameterKind::pkString,
        {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
        u"Tabulator",
        &separators,
        u"Field separator (long and short): Circumflex (^), Comma (,), Semicolon (;), Tabulator (Tab) or Pipe (|)."};
}

inline TParameterDeclaration VariablesQuotedParameter() {
    return {u"Quoted",
            THttpCommandParameterKind::pkBoolean,
            {THttpCommandParameterProperty::ppUnique},
            u"False",
            nullptr,
            u"If 'True' the text fields are quoted (\"Text\"). The default value is 'False'."};
}

// The settings of "Create Variable" and "Edit Variable": the captions, the new name of an edit, the
// variable (a new one, or the existing one an edit changes) and its value.
inline std::vector<TParameterDeclaration> VariableParameters(bool edit) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    if (edit)
        parameters.push_back({u"Name",
                              PK::pkString,
                              {PP::ppBrackets, PP::ppUnique},
                              nullptr,
                              nullptr,
                              u"New name of the variable ([Name])."});
    if (edit)
        parameters.push_back(VariableParameter());
    else
        parameters.push_back({u"Variable",
                              PK::pkString,
                              {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                              nullptr,
                              nullptr,
                              kVariableParameterVariable});
    parameters.push_back(
        {u"Value", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kVariableParameterValue});
    return parameters;
}

}  // namespace molvex

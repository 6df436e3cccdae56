#pragma once

#include <iterator>
#include <vector>

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The commands that create, edit, copy, delete and show the variables of a database.
const TCommandDeclaration& CopyVariableDeclaration();
const TCommandDeclaration& CreateVariableDeclaration();
const TCommandDeclaration& DeleteVariableDeclaration();
const TCommandDeclaration& EditVariableDeclaration();
const TCommandDeclaration& ExportVariablesDeclaration();
const TCommandDeclaration& ImportVariablesDeclaration();
const TCommandDeclaration& ShowVariableDeclaration();
const TCommandDeclaration& ShowVariablesDeclaration();

// Texts that several commands of the group declare.
inline constexpr char16_t kVariableParameterVariable[] = u"Name of the variable ([Variable]).";
inline constexpr char16_t kVariableParameterValue[] = u"Sets the text value of the variable.";
// The options of "Export Variables" and "Import Variables".
inline const TStringList kVariableCodings = {u"Automatic", u"Ansi", u"Ascii", u"BigEndianUnicode",
                                             u"Unicode",   u"Utf7", u"Utf8"};
inline const TStringList kVariableSeparators = {u"Circumflex", u"Comma", u"Semicolon", u"Tabulator", u"Pipe"};
inline constexpr char16_t kVariableCoding[] =
    u"Coding of the file: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), Utf7 "
    u"(Utf-7) or Utf8 (Utf-8). The default value is Automatic";
inline constexpr char16_t kVariableFieldSeparator[] =
    u"Field separator (long and short): Circumflex (^), Comma (,), Semicolon (;), Tabulator (Tab) or Pipe (|).";
inline constexpr char16_t kVariableQuoted[] =
    u"If 'True' the text fields are quoted (\"Text\"). The default value is 'False'.";

// Caption1 to Caption10, and their description, for the parameters and the fields alike.
inline constexpr const char16_t* kVariableCaptionNames[] = {u"Caption1", u"Caption2", u"Caption3", u"Caption4",
                                                            u"Caption5", u"Caption6", u"Caption7", u"Caption8",
                                                            u"Caption9", u"Caption10"};
inline constexpr const char16_t* kVariableCaptionDescriptions[] = {
    u"Caption 1", u"Caption 2", u"Caption 3", u"Caption 4", u"Caption 5",
    u"Caption 6", u"Caption 7", u"Caption 8", u"Caption 9", u"Caption 10"};

// Caption1 to Caption10 as "Create Variable" and "Edit Variable" take them.
inline std::vector<TParameterDeclaration> VariableCaptionParameters() {
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters;
    for (size_t i = 0; i < std::size(kVariableCaptionNames); ++i)
        parameters.push_back({kVariableCaptionNames[i],
                              THttpCommandParameterKind::pkString,
                              {PP::ppBrackets, PP::ppUnique},
                              nullptr,
                              nullptr,
                              kVariableCaptionDescriptions[i]});
    return parameters;
}

}  // namespace molvex

#pragma once

#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;

// One row of the script reference: everything a script can use, as "Show Script Commands" lists
// it for clients. A class member's name begins with a point.
struct TScriptReferenceRow {
    TString Name;
    TString Kind;  // "Constant", "Function", "Object", "Property" or "Procedure"
    TString Syntax;
    TString GetSet;  // "Get/Set" for a property
    TString ResultType;
    TString Description;
    TString Group;
};

// The rows of ScriptReference.tsv, group by group: every constant, function, class member and
// prepared object, but not Sleep nor the per-run constants.
const std::vector<TScriptReferenceRow>& ScriptReferenceRows();

// The run body of "Show Script Commands": the command's declared fields (Name, Kind, Syntax,
// GetSet, ResultType, Description, Group, all strings), one record per row, Records=<count> and
// "OK". The command's Language parameter is not read: both languages share the library.
void ShowScriptCommands(TDataCommand& command);

// The text encoding of a name (trimmed, ignoring case): Ansi, Ascii, BigEndianUnicode,
// Unicode/Utf16/Utf-16, Utf7/Utf-7, Utf8/Utf-8; any other name, the empty one too, gives UTF-8.
TTextEncoding EncodingByName(TStringView name);

}  // namespace molvex

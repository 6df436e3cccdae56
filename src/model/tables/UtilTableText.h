#pragma once

#include <optional>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;
class TTextReader;

// A String value as a line of a table's text copy holds it: TAB as "&#9;", CR LF as one "&#10;",
// a remaining LF as "&#10;" and a remaining CR as "&#13;", so that every record stays one line.
TString TableTextString(TStringView value);

// The files the table import reads, its own and those of its lists, named in the errors by name, as
// the client gave it. Opens path in coding (none: by the byte order mark); when it cannot be opened,
// "Reading file." with File and the system's message.
bool OpenTableImportFile(THttpCommandStrings& output, TTextReader& reader, const TString& path,
                         const std::optional<TTextEncoding>& coding, TStringView name);
// Whether the reader read the file to its end; else "Line too long." or "Reading file." with File.
bool TableImportFileRead(THttpCommandStrings& output, const TTextReader& reader, TStringView name);

}  // namespace molvex

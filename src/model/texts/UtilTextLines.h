#pragma once

#include "foundation/TypeString.h"

namespace molvex {

class TCommandAnswer;

// The lines as one text, each followed by CR LF, as the object files keep a stored text.
TString JoinTextLines(const TStringList& lines);
// The values a command sets a stored text's lines with: joined as lines, the trailing blanks, line
// breaks and other control characters cut off, as a text editor's save would, and split into lines
// again. No line at all for a text of nothing but blanks.
TStringList TrimmedTextLines(const TStringList& values);
// The answer of a command that shows a stored text: one record of one field per line, and OK.
void AnswerTextLines(const TStringList& lines, TCommandAnswer& answer);

}  // namespace molvex

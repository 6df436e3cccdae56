#pragma once

#include <cstddef>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

// The parameter lines a JSON body flattens into, as both request loaders build them: one line per
// scalar value, from the property path above it (JsonPathLine), counted against the request's
// cap while the body is read, so that reading stops at the cap. A name or value that holds a line
// break is refused: a line break inside a value must never start a parameter line of its own
// (a "Uid" or "Caption" line, say). Comment lines count but are not kept.
class TJsonParameterLines {
public:
    // With lines nullptr the values are only counted; nothing is built or checked.
    TJsonParameterLines(THttpCommandStrings* lines, size_t maxLines);

    // False when the value is refused: it is one more than the cap, or its line holds a line break.
    bool Add(const TStringList& path, TStringView valueText);

    // Whether the lines are built, not only counted: only then are the values' texts needed.
    bool Building() const { return FLines != nullptr; }
    size_t Count() const { return FCount; }
    bool TooMany() const { return FCount > FMaxLines; }
    bool LineBreak() const { return FLineBreak; }
    // The name of the parameter whose line held a line break.
    const TString& LineBreakParameter() const { return FLineBreakParameter; }
    // The refusal that ended the reading, as the command's error.
    void WriteError(TDataCommand& command) const;

private:
    THttpCommandStrings* FLines;
    size_t FMaxLines;
    size_t FCount = 0;
    bool FLineBreak = false;
    TString FLineBreakParameter;
};

}  // namespace molvex

#pragma once

#include <cstddef>
#include <string_view>

#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// What the REST and JSON-RPC loaders (and the internal calls) share: the request text, the
// header session, the refusals, and the parameter lines of text and JSON bodies.

// The most bytes of a command name (the first line of a plain-text JSON-RPC body, or its method),
// a JSON-RPC id or version that the loaders read; the rest is cut off. No command has a name near
// as long, and a REST request's path, which names its command, cannot be longer either.
inline constexpr size_t kMaxRequestNameBytes = 64 * 1024;

// The request text a command keeps for its log entry: the head of the body, as much as an entry
// shows, never the whole of a large body, nor the whole of a long line.
THttpCommandStrings RequestTextHead(std::string_view body);
// Checks the session a header gives before the body is read. False, with the command's error in
// its output, when the command needs a session and the check refuses this one; the command's input
// is then its name and the Uid line. Otherwise the input is its name alone again.
bool CheckHeaderSession(TDataCommand& command, const TString& sessionId);
// Answers a request that the loader refused before the command's check; the error is in the
// command's output.
void SendRefusal(TDataCommand& command);
// The error of a request with more parameter lines than the cap allows.
void WriteTooManyLines(TDataCommand& command, size_t lines, size_t maxLines);
// Appends the lines of a text body from line `first` on to the command's input, comment and blank
// lines dropped; they are counted on the raw bytes first, so a body over the cap is never split.
// False after the request has been refused for too many lines.
bool AddTextBodyLines(TDataCommand& command, std::string_view body, size_t first, size_t maxLines);
// One parameter line from a JSON property path and a value text: the first kept name is the
// parameter, deeper names go before the value, each followed by "."; members of visual-script
// objects take their parameter names.
TString JsonPathLine(const TStringList& path, TStringView valueText);
// True for a line that, trimmed, is empty or begins with "#", "//" or "--": a parameter line
// that is dropped, and a command name that names no command.
bool IsCommentLine(TStringView line);
// Appends Uid=<session id> unless a line is named Uid or the session id is blank.
void AddSessionLine(THttpCommandStrings& lines, const TString& sessionId);
// Replaces the lines by the source lines handed over as one text, so a line holding a line
// break becomes two lines. For internal calls, whose lines a script may have joined.
void AssignLinesAsText(THttpCommandStrings& target, const THttpCommandStrings& source);
// The answer format and database lock that a run category imposes.
void ApplyCommandCategory(TDataCommand& command, THttpCommandCategory category);
// The parameter name that a member of a visual-script object stands for.
TString VisualParameterName(TStringView name);

}  // namespace molvex

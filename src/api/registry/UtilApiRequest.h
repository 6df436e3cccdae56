#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "foundation/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The most parameter lines one request may carry unless the server's settings say otherwise.
inline constexpr size_t kDefaultMaxRequestLines = 1000000;

// The request front of the data port: takes the session id from the "Authentication" or
// "Authorization" header and the text mode from the content type, and hands the body to the REST
// loader (ceApi) or the JSON-RPC loader (ceRpc). maxLines caps the parameter lines of a request.
void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint,
                     size_t maxLines = kDefaultMaxRequestLines);
// The REST loader. The command comes from the path before the body is looked at, and a session
// in the header is checked before the body is read, so a request that the command's check
// refuses is refused whatever its size; the body's lines are counted against maxLines before they
// are split. Then the NAME=value lines from the body, the Uid line; runs the command and sends its
// answer.
void LoadApiRequest(THttpServerContext* context, const TString& sessionId, bool textMode, std::string_view body,
                    size_t maxLines);
// Appends the NAME=value lines of a JSON body to the command's input, at most maxLines of them.
// False after the request has been answered: as invalid JSON, or as refused by the command (too
// many lines, a line break in a value).
bool JsonToCommandLines(THttpServerContext* context, TDataCommand& command, std::string_view body, size_t maxLines);
// The parameter name that a member of a visual-script object stands for.
TString VisualParameterName(TStringView name);
// Runs and sends the invalid-JSON answer for the REST endpoint; name is the command name as sent.
void AnswerInvalidJson(THttpServerContext* context, std::string_view body, const TString& name,
                       TStringView errorMessage);

// ---- Shared by the REST and JSON-RPC loaders ------------------------------------------------

// The command a request names, for an endpoint, with the run category applied. A name that is
// blank or reads as a comment line names no command: the empty-command answer.
std::unique_ptr<TDataCommand> CreateRequestCommand(THttpServerContext* context, TStringView name,
                                                   THttpCommandEndpoint endpoint, THttpCommandCategory category);
// The request text a command keeps for its log entry: the head of the body, as much as an entry
// shows, never the whole of a large body.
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

}  // namespace molvex

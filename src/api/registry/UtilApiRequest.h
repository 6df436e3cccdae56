#pragma once

#include <memory>

#include "foundation/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The request front of the data port: reads the body as UTF-8 lines, the session id from the
// "Authentication" or "Authorization" header and the text mode from the content type, and hands
// them to the REST loader (ceApi) or the JSON-RPC loader (ceRpc).
void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint);
// The REST loader: the command name from the path, NAME=value lines from the body, the Uid line;
// runs the command and sends its answer.
void LoadApiRequest(THttpServerContext* context, const TString& sessionId, bool textMode,
                    const THttpCommandStrings& bodyLines);
// Creates the command named by input line 0 for the REST endpoint and executes it. False, and no
// command, when there is no input line. textLines is the request text for the log (the input
// lines when nullptr).
bool ExecuteApiCommand(THttpServerContext* context, const THttpCommandStrings* textLines,
                       const THttpCommandStrings& inputLines, THttpCommandCategory category,
                       std::unique_ptr<TDataCommand>& command);
// Appends the NAME=value lines of a JSON body to the input lines. False after the request has
// been answered as invalid JSON.
bool JsonToCommandLines(THttpServerContext* context, const THttpCommandStrings& bodyLines,
                        THttpCommandStrings& inputLines);
// The parameter name that a member of a visual-script object stands for.
TString VisualParameterName(TStringView name);
// Runs and sends the invalid-JSON answer for the REST endpoint.
void AnswerInvalidJson(THttpServerContext* context, const THttpCommandStrings* bodyLines,
                       const THttpCommandStrings& inputLines, TStringView errorMessage);

// ---- Shared by the REST and JSON-RPC loaders ------------------------------------------------

// The body split into lines at CR LF, LF or CR, a leading byte-order mark skipped.
THttpCommandStrings BodyLines(std::string_view body);
// The lines joined, each followed by CR LF, as the JSON reader reads them.
std::string JoinBodyLines(const THttpCommandStrings& lines);
// One parameter line from a JSON property path and a value text: the first kept name is the
// parameter, deeper names go before the value, each followed by "."; members of visual-script
// objects take their parameter names.
TString JsonPathLine(const TStringList& path, TStringView valueText);
// Deletes every line that, trimmed, is empty or begins with "#", "//" or "--"; line 0 included.
void DeleteCommentLines(THttpCommandStrings& lines);
// Appends Uid=<session id> unless a line is named Uid or the session id is blank.
void AddSessionLine(THttpCommandStrings& lines, const TString& sessionId);
// Replaces the lines by the source lines handed over as one text, so a line holding a line
// break becomes two lines.
void AssignLinesAsText(THttpCommandStrings& target, const THttpCommandStrings& source);
// The answer format and database lock that a run category imposes.
void ApplyCommandCategory(TDataCommand& command, THttpCommandCategory category);

}  // namespace molvex

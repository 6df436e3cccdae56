#include "api/registry/UtilApiRequest.h"

#include <exception>
#include <utility>

#include "api/registry/CommandRegistry.h"
#include "api/registry/DataInvalidJson.h"
#include "api/registry/JsonParameterLines.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/RequestBodyLines.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Flattens a JSON body: the path holds the property names by nesting level, level 1 at index 0.
class TApiJsonReader : public TJsonTokenReader {
public:
    // With lines nullptr the values are only counted.
    TApiJsonReader(THttpCommandStrings* lines, size_t maxLines) : Lines(lines, maxLines) {}

    TJsonParameterLines Lines;

protected:
    void OnProperty(size_t depth, const TString& name) override {
        FPath.resize(depth);
        FPath[depth - 1] = StrTrim(name);
    }
    void OnValue(const TScalar& value) override {
        if (!Lines.Add(FPath, value.Text)) Stop();
    }
    size_t TextBytes(size_t, bool) const override { return Lines.Building() ? kAllText : 0; }

private:
    TStringList FPath;
};

// Answers a JSON body that the reader did not read to its end: refused by the command (too many
// lines, a line break in a value) or not JSON at all.
void AnswerJsonFailure(THttpServerContext* context, TDataCommand& command, const TApiJsonReader& reader,
                       std::string_view body, TStringView error) {
    if (reader.Stopped()) {
        reader.Lines.WriteError(command);
        SendRefusal(command);
    } else {
        AnswerInvalidJson(context, body, command.Input().Empty() ? TString() : command.Input()[0], error);
    }
}

// Reads a JSON body through without building its lines. False after the request has been answered.
bool CheckJsonBody(THttpServerContext* context, TDataCommand& command, std::string_view body, size_t maxLines) {
    TApiJsonReader reader(nullptr, maxLines);
    TString error;
    if (reader.Read(TRequestBodyLines::WithoutBom(body), error)) return true;
    AnswerJsonFailure(context, command, reader, body, error);
    return false;
}

}  // namespace

TString RequestSessionId(const THttpServerContext& context) {
    TString id = StrTrim(Utf8ToStr(context.RequestHeader("Authentication")));
    if (id.empty()) id = StrTrim(Utf8ToStr(context.RequestHeader("Authorization")));
    if (StrStarts(u"Uid ", id) || StrStarts(u"Uid=", id)) id = StrTrim(TStringView(id).substr(4));
    return id;
}

bool RequestCommandNeedsSession(TStringView name) {
    if (IsCommentLine(name)) return false;
    const TCommandDeclaration* declaration = FindCommandDeclaration(name);
    return declaration && declaration->Needed.Contains(THttpCommandNeeded::cnUid);
}

void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint, size_t maxLines) {
    if (!context) return;
    const TString sessionId = RequestSessionId(*context);
    const bool textMode = StrStarts(u"text/plain", Utf8ToStr(context->RequestHeader("Content-Type")));
    const std::string_view body = context->RequestBody();
    if (endpoint == THttpCommandEndpoint::ceApi)
        LoadApiRequest(context, sessionId, textMode, body, maxLines);
    else if (endpoint == THttpCommandEndpoint::ceRpc)
        LoadRpcRequest(context, sessionId, textMode, body, maxLines);
}

void LoadApiRequest(THttpServerContext* context, const TString& sessionId, bool textMode, std::string_view body,
                    size_t maxLines) {
    if (!context) return;
    const TStringList segments = context->PathSegments();
    if (segments.size() < 2) return;
    // The command name of the path is input line 0 whatever it reads like: a blank name or one
    // that looks like a comment gets the empty-command answer, never a silent one.
    const TString& name = segments[1];
    // Whatever escapes here ends the request without an answer of the loader.
    try {
        std::unique_ptr<TDataCommand> command =
            CreateRequestCommand(context, name, THttpCommandEndpoint::ceApi, THttpCommandCategory::ccNormal);
        command->Text() = RequestTextHead(body);
        THttpCommandStrings& input = command->Input();
        input.Add(name);
        if (!CheckHeaderSession(*command, sessionId)) {
            SendRefusal(*command);
            return;
        }
        if (context->BodyUnread()) {
            // The server left the body unread because the header's session named none; a session
            // that turned up since still has no parameters to run with.
            command->Output().Error(u"Not connected.");
            SendRefusal(*command);
            return;
        }
        if (command->IsUnknownCommand()) {
            // The unknown-command answer reads no parameter, so its body is never split; a JSON
            // body is still read through, so that one that is not JSON is answered as such.
            if (!textMode && !CheckJsonBody(context, *command, body, maxLines)) return;
        } else {
            if (textMode) {
                if (!AddTextBodyLines(*command, body, 0, maxLines)) return;
            } else if (!JsonToCommandLines(context, *command, body, maxLines)) {
                return;
            }
        }
        AddSessionLine(input, sessionId);
        command->Execute();
        command->Send();
    } catch (...) {
    }
}

bool JsonToCommandLines(THttpServerContext* context, TDataCommand& command, std::string_view body, size_t maxLines) {
    THttpCommandStrings& input = command.Input();
    const size_t kept = input.Count();
    TApiJsonReader reader(&input, maxLines);
    TString error;
    if (reader.Read(TRequestBodyLines::WithoutBom(body), error)) return true;
    // The lines read before the failure are dropped; the log shows the command name.
    while (input.Count() > kept) input.Delete(input.Count() - 1);
    AnswerJsonFailure(context, command, reader, body, error);
    return false;
}

void AnswerInvalidJson(THttpServerContext* context, std::string_view body, const TString& name,
                       TStringView errorMessage) {
    auto command = std::make_unique<TDataInvalidJson>(context, TString(errorMessage));
    command->SetEndpoint(THttpCommandEndpoint::ceApi);
    command->SetCategory(THttpCommandCategory::ccNormal);
    command->Input().Add(name);
    command->Text() = body.empty() ? command->Input() : RequestTextHead(body);
    command->Execute();
    command->Send();
}

}  // namespace molvex

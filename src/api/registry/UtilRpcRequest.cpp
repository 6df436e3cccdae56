#include "api/registry/UtilRpcRequest.h"

#include <chrono>
#include <utility>

#include "api/description/UtilSpecification.h"
#include "api/registry/CommandRegistry.h"
#include "api/registry/DataInvalidJson.h"
#include "api/registry/JsonParameterLines.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/RequestBodyLines.h"
#include "api/registry/UtilRequestLines.h"
#include "foundation/Log.h"
#include "foundation/UtilSecret.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Reads one request object. A member of the top-level object selects what the following scalars
// feed; a top-level member of another name leaves the selection as it was. The path under
// "params" holds the property names by depth, depth 2 at index 0.
class TRpcJsonReader : public TJsonTokenReader {
public:
    // With lines nullptr the parameter lines are only counted.
    TRpcJsonReader(THttpCommandStrings* lines, size_t maxLines) : Lines(lines, maxLines) {}

    TJsonVariant Id = TString();  // no id, or null: answered as ""
    TString Version;
    TString Method;
    TJsonParameterLines Lines;
    // The body is an array of no element: a batch of no request.
    bool EmptyBatch = false;

protected:
    void OnProperty(size_t depth, const TString& rawName) override {
        const TString name = StrTrim(rawName);
        if (depth == 1) {
            if (StrSame(name, u"Id"))
                FMember = TMember::Id;
            else if (StrSame(name, u"JsonRpc"))
                FMember = TMember::JsonRpc;
            else if (StrSame(name, u"Method"))
                FMember = TMember::Method;
            else if (StrSame(name, u"Params"))
                FMember = TMember::Params;
        } else if (FMember == TMember::Params) {
            FPath.resize(depth - 1);
            FPath[depth - 2] = name;
        }
    }
    void OnValue(const TScalar& value) override {
        switch (FMember) {
            case TMember::None:
                break;
            case TMember::Id:
                Id = value.Value;
                break;
            case TMember::JsonRpc:
                Version = value.Text;
                break;
            case TMember::Method:
                Method = value.Text;
                break;
            case TMember::Params:
                if (!Lines.Add(FPath, value.Text)) Stop();
                break;
        }
    }
    void OnArrayEnd(size_t depth, size_t size) override {
        if (depth == 0 && size == 0) EmptyBatch = true;
    }
    // The members are read by name, and of the method, id and version no more than a name may be
    // long; a count of the parameter lines needs none of their texts.
    size_t TextBytes(size_t depth, bool name) const override {
        if (name && depth == 1) return kMaxRequestNameBytes;
        if (FMember == TMember::Params) return Lines.Building() ? kAllText : 0;
        return !name && FMember != TMember::None ? kMaxRequestNameBytes : 0;
    }

private:
    enum class TMember { None, Id, JsonRpc, Method, Params };
    TMember FMember = TMember::None;
    TStringList FPath;
};

void AnswerRpcInvalidJson(THttpServerContext* context, std::string_view body, const TRpcJsonReader& reader,
                          TStringView error) {
    auto command = std::make_unique<TDataInvalidJson>(context, TString(error));
    command->SetEndpoint(THttpCommandEndpoint::ceRpc);
    command->Text() = RequestTextHead(body);
    command->SetRpcVersion(reader.Version);
    command->SetRpcId(reader.Id);
    command->SetCategory(THttpCommandCategory::ccNormal);
    command->Execute();
    command->Send();
}

// The command of a request, with its request text, JSON-RPC version and id, and its name as input
// line 0, which stays there whatever it reads like.
std::unique_ptr<TDataCommand> CreateRpcCommand(THttpServerContext* context, std::string_view body, const TString& name,
                                               const TString& version, const TJsonVariant& id) {
    std::unique_ptr<TDataCommand> command =
        CreateRequestCommand(context, name, THttpCommandEndpoint::ceRpc, THttpCommandCategory::ccNormal);
    command->Text() = RequestTextHead(body);
    command->SetRpcVersion(version);
    command->SetRpcId(id);
    command->Input().Add(name);
    return command;
}

// The OpenRPC discovery method, by any spelling that reduces to RPCDISCOVER.
bool IsRpcDiscover(TStringView method) { return StrUpperAlnum(method) == u"RPCDISCOVER"; }

// Discovery needs no session and no rights: the document goes out whoever asks, and the request
// is logged as a read with its secrets masked.
void AnswerRpcDiscover(THttpServerContext* context, std::string_view body, THttpCommandStrings& input,
                       const TString& sessionId) {
    if (!context) return;
    AddSessionLine(input, sessionId);
    const THttpSharedBody document = ServeOpenRpc(*context);
    // Held back without holding the thread: a client fetching the document in a loop is slowed.
    context->DelayResponse(std::chrono::milliseconds(10));
    context->SetStatusCode(200);
    context->SendSharedResponse("application/json; charset=utf-8", document);
    if (!Log().Active()) return;
    CommandMaskSecrets(input);
    const THttpCommandStrings textLines = RequestTextHead(body);
    Log().AddData(context, THttpCommandEndpoint::ceRpc, THttpCommandKind::ckRead, u"", u"", false, &textLines, &input,
                  nullptr, nullptr);
}

// A plain-text body: its first line names the command, the others are NAME=value lines.
void LoadRpcText(THttpServerContext* context, const TString& sessionId, std::string_view body, size_t maxLines) {
    const TString firstLine = Utf8ToStr(Utf8Head(TRequestBodyLines::FirstLine(body), kMaxRequestNameBytes));
    if (IsRpcDiscover(firstLine)) {
        THttpCommandStrings input;
        input.Add(firstLine);
        AnswerRpcDiscover(context, body, input, sessionId);
        return;
    }
    // A plain-text request has no id: answered as null.
    std::unique_ptr<TDataCommand> command =
        CreateRpcCommand(context, body, Utf8ToStr(Utf8Head(TRequestBodyLines::FirstLine(body), kMaxRequestNameBytes)),
                         TString(), TJsonVariant());
    if (!CheckHeaderSession(*command, sessionId)) {
        SendRefusal(*command);
        return;
    }
    // The first line names the command.
    if (!command->IsUnknownCommand() && !AddTextBodyLines(*command, body, 1, maxLines)) return;
    AddSessionLine(command->Input(), sessionId);
    command->Execute();
    command->Send();
}

}  // namespace

void LoadRpcRequest(THttpServerContext* context, const TString& sessionId, bool textMode, std::string_view body,
                    size_t maxLines) {
    // Whatever escapes here ends the request without an answer of the loader.
    try {
        if (textMode) {
            LoadRpcText(context, sessionId, body, maxLines);
            return;
        }
        const std::string_view json = TRequestBodyLines::WithoutBom(body);
        TRpcJsonReader members(nullptr, maxLines);
        TString error;
        if (!members.Read(json, error) && !members.Stopped()) {
            AnswerRpcInvalidJson(context, body, members, error);
            return;
        }
        if (IsRpcDiscover(members.Method)) {
            THttpCommandStrings input;
            input.Add(members.Method);
            TRpcJsonReader params(&input, maxLines);
            // The parameters are only logged: as many as the limit takes are enough.
            params.Read(json, error);
            AnswerRpcDiscover(context, body, input, sessionId);
            return;
        }
        // When the count stopped the reading, the method may not have been read: the refusal goes
        // out with what was.
        std::unique_ptr<TDataCommand> command =
            CreateRpcCommand(context, body, members.Method, members.Version, members.Id);
        if (members.Stopped()) {
            members.Lines.WriteError(*command);
            SendRefusal(*command);
            return;
        }
        // "[]" holds no request: the empty-command answer, as an invalid request.
        if (members.EmptyBatch) command->SetErrorCode(-32600);
        if (!CheckHeaderSession(*command, sessionId)) {
            SendRefusal(*command);
            return;
        }
        THttpCommandStrings& input = command->Input();
        // The unknown-command answer reads no parameter, so its lines are never built.
        if (!command->IsUnknownCommand()) {
            TRpcJsonReader params(&input, maxLines);
            if (!params.Read(json, error)) {
                while (input.Count() > 1) input.Delete(input.Count() - 1);
                if (!params.Stopped()) {
                    AnswerRpcInvalidJson(context, body, params, error);
                    return;
                }
                params.Lines.WriteError(*command);
                SendRefusal(*command);
                return;
            }
        }
        AddSessionLine(input, sessionId);
        command->Execute();
        command->Send();
    } catch (...) {
    }
}

bool ExecuteRpcCommand(THttpServerContext* context, const THttpCommandStrings* textLines,
                       const THttpCommandStrings& inputLines, const TString& rpcVersion, const TJsonVariant& rpcId,
                       THttpCommandCategory category, std::unique_ptr<TDataCommand>& command) {
    command.reset();
    if (inputLines.Empty()) return false;
    command = CreateDataCommand(context, inputLines[0], THttpCommandEndpoint::ceRpc);
    ExecuteRpcCommandObject(*command, textLines, inputLines, rpcVersion, rpcId, category);
    return true;
}

void ExecuteRpcCommandObject(TDataCommand& command, const THttpCommandStrings* textLines,
                             const THttpCommandStrings& inputLines, const TString& rpcVersion,
                             const TJsonVariant& rpcId, THttpCommandCategory category) {
    command.SetEndpoint(THttpCommandEndpoint::ceRpc);
    AssignLinesAsText(command.Text(), textLines ? *textLines : inputLines);
    command.SetRpcVersion(rpcVersion);
    command.SetRpcId(rpcId);
    ApplyCommandCategory(command, category);
    AssignLinesAsText(command.Input(), inputLines);
    command.Execute();
}

}  // namespace molvex

#include "api/registry/UtilRpcRequest.h"

#include "api/registry/CommandRegistry.h"
#include "api/registry/DataInvalidJson.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/UtilApiRequest.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Reads one request object. A member of the top-level object selects what the following scalars
// feed; a top-level member of another name leaves the selection as it was. The path under
// "params" holds the property names by depth, depth 2 at index 0.
class TRpcJsonReader : public TJsonTokenReader {
public:
    TJsonVariant Id = TString();  // no id, or null: answered as ""
    TString Version;
    TString Method;
    TStringList Lines;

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
                Lines.push_back(JsonPathLine(FPath, value.Text));
                break;
        }
    }

private:
    enum class TMember { None, Id, JsonRpc, Method, Params };
    TMember FMember = TMember::None;
    TStringList FPath;
};

void AnswerRpcInvalidJson(THttpServerContext* context, const THttpCommandStrings& bodyLines,
                          const THttpCommandStrings& inputLines, const TRpcJsonReader& reader, TStringView error) {
    auto command = std::make_unique<TDataInvalidJson>(context);
    command->SetJsonError(TString(error));
    command->SetEndpoint(THttpCommandEndpoint::ceRpc);
    AssignLinesAsText(command->Text(), bodyLines);
    command->SetRpcVersion(reader.Version);
    command->SetRpcId(reader.Id);
    command->SetCategory(THttpCommandCategory::ccNormal);
    AssignLinesAsText(command->Input(), inputLines);
    command->Execute();
    command->Send();
}

}  // namespace

void LoadRpcRequest(THttpServerContext* context, const TString& sessionId, bool textMode,
                    const THttpCommandStrings& bodyLines) {
    THttpCommandStrings inputLines;
    // Whatever escapes here ends the request without an answer of the loader.
    try {
        TString version;
        TJsonVariant id;  // a plain-text request has no id: answered as null
        if (textMode) {
            inputLines.Assign(bodyLines.Lines());
        } else {
            TRpcJsonReader reader;
            TString error;
            if (!reader.Read(JoinBodyLines(bodyLines), error)) {
                AnswerRpcInvalidJson(context, bodyLines, inputLines, reader, error);
                return;
            }
            inputLines.Add(reader.Method);
            for (TString& line : reader.Lines) inputLines.Add(std::move(line));
            version = reader.Version;
            id = reader.Id;
        }
        AddSessionLine(inputLines, sessionId);
        DeleteCommentLines(inputLines);
        std::unique_ptr<TDataCommand> command;
        if (ExecuteRpcCommand(context, &bodyLines, inputLines, version, id, THttpCommandCategory::ccNormal, command))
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
    command->SetEndpoint(THttpCommandEndpoint::ceRpc);
    AssignLinesAsText(command->Text(), textLines ? *textLines : inputLines);
    command->SetRpcVersion(rpcVersion);
    command->SetRpcId(rpcId);
    ApplyCommandCategory(*command, category);
    AssignLinesAsText(command->Input(), inputLines);
    command->Execute();
    return true;
}

}  // namespace molvex

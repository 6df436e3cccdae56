#include "api/registry/UtilApiRequest.h"

#include <exception>
#include <utility>

#include "api/registry/CommandRegistry.h"
#include "api/registry/DataInvalidJson.h"
#include "api/registry/JsonParameterLines.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/RequestBodyLines.h"
#include "api/registry/UtilRpcRequest.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr TStringView kVisualScriptItems = u"VisualScriptItems";
constexpr TStringView kVisualScriptDatabase = u"VisualScriptDatabase";
constexpr TStringView kVisualScriptQuery = u"VisualScriptQuery";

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

private:
    TStringList FPath;
};

TString SessionIdFromHeaders(const THttpServerContext& context) {
    TString id = StrTrim(Utf8ToStr(context.RequestHeader("Authentication")));
    if (id.empty()) id = StrTrim(Utf8ToStr(context.RequestHeader("Authorization")));
    if (StrStarts(u"Uid ", id) || StrStarts(u"Uid=", id)) id = StrTrim(TStringView(id).substr(4));
    return id;
}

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

// ---- Shared helpers ----------------------------------------------------------------------------

std::unique_ptr<TDataCommand> CreateRequestCommand(THttpServerContext* context, TStringView name,
                                                   THttpCommandEndpoint endpoint, THttpCommandCategory category) {
    std::unique_ptr<TDataCommand> command = CreateDataCommand(context, name, endpoint);
    ApplyCommandCategory(*command, category);
    return command;
}

THttpCommandStrings RequestTextHead(std::string_view body) {
    const std::string_view text = TRequestBodyLines::WithoutBom(body);
    size_t position = 0;
    return LogHeadLines(
        [&](TString& line) {
            std::string_view bytes;
            if (!TRequestBodyLines::NextLine(text, position, bytes)) return false;
            line = Utf8ToStr(bytes);
            return true;
        },
        body.size());
}

bool CheckHeaderSession(TDataCommand& command, const TString& sessionId) {
    const TString id = StrTrim(sessionId);
    if (id.empty()) return true;
    THttpCommandStrings& input = command.Input();
    input.Add(u"Uid=" + id);
    if (!command.CheckAccess()) return false;
    while (input.Count() > 1) input.Delete(input.Count() - 1);
    return true;
}

void SendRefusal(TDataCommand& command) {
    command.Finish();
    command.Send();
}

void WriteTooManyLines(TDataCommand& command, size_t lines, size_t maxLines) {
    command.SetErrorCode(-32600);
    command.Output().Error(u"Too many parameter lines.");
    command.Output().Value(u"Lines", static_cast<int64_t>(lines));
    command.Output().Value(u"Limit", static_cast<int64_t>(maxLines));
}

TString JsonPathLine(const TStringList& path, TStringView valueText) {
    TString line;
    TStringView container;
    bool first = true;
    for (const TString& entry : path) {
        if (StrTrim(entry).empty() || StrSame(entry, kVisualScriptItems)) continue;
        if (StrSame(entry, kVisualScriptDatabase)) {
            container = kVisualScriptDatabase;
            continue;
        }
        if (StrSame(entry, kVisualScriptQuery)) {
            container = kVisualScriptQuery;
            continue;
        }
        TString name = entry;
        if (first && !container.empty()) {
            name = VisualParameterName(name);
            if (container == kVisualScriptQuery && !StrStarts(u"VISUAL", name)) name = u"VISUAL" + name;
        }
        line += name;
        line += first ? u'=' : u'.';
        first = false;
    }
    line += valueText;
    return line;
}

bool AddTextBodyLines(TDataCommand& command, std::string_view body, size_t first, size_t maxLines) {
    const size_t count = TRequestBodyLines::CountLines(body);
    const size_t parameters = count > first ? count - first : 0;
    if (parameters > maxLines) {
        WriteTooManyLines(command, parameters, maxLines);
        SendRefusal(command);
        return false;
    }
    const TRequestBodyLines lines(body);
    THttpCommandStrings& input = command.Input();
    input.Reserve(input.Count() + parameters + 1);
    for (size_t i = first; i < lines.Count(); ++i) {
        TString line = lines[i];
        if (!IsCommentLine(line)) input.Add(std::move(line));
    }
    return true;
}

bool IsCommentLine(TStringView line) {
    const TStringView trimmed = StrTrimView(line);
    return trimmed.empty() || trimmed.starts_with(u"#") || trimmed.starts_with(u"//") || trimmed.starts_with(u"--");
}

void AddSessionLine(THttpCommandStrings& lines, const TString& sessionId) {
    const TString id = StrTrim(sessionId);
    if (lines.IndexOfName(u"Uid") < 0 && !id.empty()) lines.Add(u"Uid=" + id);
}

void AssignLinesAsText(THttpCommandStrings& target, const THttpCommandStrings& source) {
    TStringList lines;
    lines.reserve(source.Count());
    for (const TString& line : source.Lines()) {
        size_t start = 0;
        for (;;) {
            const size_t end = line.find_first_of(u"\r\n", start);
            if (end == TString::npos) {
                lines.push_back(line.substr(start));
                break;
            }
            lines.push_back(line.substr(start, end - start));
            start = end + (line[end] == u'\r' && end + 1 < line.size() && line[end + 1] == u'\n' ? 2 : 1);
        }
    }
    target.Assign(lines);
}

void ApplyCommandCategory(TDataCommand& command, THttpCommandCategory category) {
    command.SetCategory(category);
    switch (category) {
        case THttpCommandCategory::ccNormal:
            break;
        case THttpCommandCategory::ccInternal:
            command.SetFormat(THttpCommandFormat::cfStream);
            break;
        case THttpCommandCategory::ccInternalLocked:
            command.SetFormat(THttpCommandFormat::cfStream);
            command.SetDatabaseLock(TDatabaseLock::dlNone);
            break;
        case THttpCommandCategory::ccRunCommandLocked:
            command.SetDatabaseLock(TDatabaseLock::dlNone);
            break;
    }
}

// ---- The request front and the REST loader -----------------------------------------------------

void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint, size_t maxLines) {
    if (!context) return;
    const TString sessionId = SessionIdFromHeaders(*context);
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

TString VisualParameterName(TStringView name) {
    static constexpr std::pair<TStringView, TStringView> kNames[] = {
        {u"INFOS", u"GROUPINFOS"}, {u"TEXT", u"GROUPTEXT"}, {u"ID", u"ITEMID"}, {u"INPUT", u"ITEMINPUT"},
        {u"COLOR", u"ITEMCOLOR"},  {u"X", u"ITEMX"},        {u"Y", u"ITEMY"},
    };
    const TString upper = StrUpperTrim(name);
    for (const auto& [member, parameter] : kNames)
        if (upper == member) return TString(parameter);
    return upper;
}

void AnswerInvalidJson(THttpServerContext* context, std::string_view body, const TString& name,
                       TStringView errorMessage) {
    auto command = std::make_unique<TDataInvalidJson>(context);
    command->SetJsonError(TString(errorMessage));
    command->SetEndpoint(THttpCommandEndpoint::ceApi);
    command->SetCategory(THttpCommandCategory::ccNormal);
    command->Input().Add(name);
    command->Text() = body.empty() ? command->Input() : RequestTextHead(body);
    command->Execute();
    command->Send();
}

}  // namespace molvex

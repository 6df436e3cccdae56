#include "api/registry/UtilApiRequest.h"

#include <exception>

#include "api/registry/CommandRegistry.h"
#include "api/registry/DataInvalidJson.h"
#include "api/registry/JsonTokenReader.h"
#include "api/registry/UtilRpcRequest.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr TStringView kVisualScriptItems = u"VisualScriptItems";
constexpr TStringView kVisualScriptDatabase = u"VisualScriptDatabase";
constexpr TStringView kVisualScriptQuery = u"VisualScriptQuery";

// Flattens a JSON body: the path holds the property names by nesting level, level 1 at index 0.
class TApiJsonReader : public TJsonTokenReader {
public:
    TStringList Lines;

protected:
    void OnProperty(size_t depth, const TString& name) override {
        FPath.resize(depth);
        FPath[depth - 1] = StrTrim(name);
    }
    void OnValue(const TScalar& value) override { Lines.push_back(JsonPathLine(FPath, value.Text)); }

private:
    TStringList FPath;
};

TString SessionIdFromHeaders(const THttpServerContext& context) {
    TString id = StrTrim(Utf8ToStr(context.RequestHeader("Authentication")));
    if (id.empty()) id = StrTrim(Utf8ToStr(context.RequestHeader("Authorization")));
    if (StrStarts(u"Uid ", id) || StrStarts(u"Uid=", id)) id = StrTrim(TStringView(id).substr(4));
    return id;
}

}  // namespace

// ---- Shared helpers ----------------------------------------------------------------------------

THttpCommandStrings BodyLines(std::string_view body) {
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    const TString text = Utf8ToStr(body);
    THttpCommandStrings lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == TString::npos) {
            lines.Add(text.substr(start));
            break;
        }
        lines.Add(text.substr(start, end - start));
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return lines;
}

std::string JoinBodyLines(const THttpCommandStrings& lines) {
    std::string text;
    for (const TString& line : lines.Lines()) {
        text += StrToUtf8(line);
        text += "\r\n";
    }
    return text;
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

void DeleteCommentLines(THttpCommandStrings& lines) {
    for (size_t i = lines.Count(); i-- > 0;) {
        const TString line = StrTrim(lines[i]);
        if (line.empty() || line.starts_with(u"#") || line.starts_with(u"//") || line.starts_with(u"--"))
            lines.Delete(i);
    }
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

void LoadDataRequest(THttpServerContext* context, THttpCommandEndpoint endpoint) {
    if (!context) return;
    THttpCommandStrings bodyLines;
    try {
        bodyLines = BodyLines(context->RequestBody());
    } catch (const std::exception&) {
        bodyLines.Clear();
    }
    const TString sessionId = SessionIdFromHeaders(*context);
    const bool textMode = StrStarts(u"text/plain", Utf8ToStr(context->RequestHeader("Content-Type")));
    if (endpoint == THttpCommandEndpoint::ceApi)
        LoadApiRequest(context, sessionId, textMode, bodyLines);
    else if (endpoint == THttpCommandEndpoint::ceRpc)
        LoadRpcRequest(context, sessionId, textMode, bodyLines);
}

void LoadApiRequest(THttpServerContext* context, const TString& sessionId, bool textMode,
                    const THttpCommandStrings& bodyLines) {
    if (!context) return;
    THttpCommandStrings inputLines;
    const TStringList segments = context->PathSegments();
    if (segments.size() < 2) return;
    inputLines.Add(segments[1]);
    // Whatever escapes here ends the request without an answer of the loader.
    try {
        if (textMode) {
            for (const TString& line : bodyLines.Lines()) inputLines.Add(line);
        } else if (!JsonToCommandLines(context, bodyLines, inputLines)) {
            return;
        }
        AddSessionLine(inputLines, sessionId);
        DeleteCommentLines(inputLines);
        std::unique_ptr<TDataCommand> command;
        if (ExecuteApiCommand(context, &bodyLines, inputLines, THttpCommandCategory::ccNormal, command))
            command->Send();
    } catch (...) {
    }
}

bool ExecuteApiCommand(THttpServerContext* context, const THttpCommandStrings* textLines,
                       const THttpCommandStrings& inputLines, THttpCommandCategory category,
                       std::unique_ptr<TDataCommand>& command) {
    command.reset();
    if (inputLines.Empty()) return false;
    command = CreateDataCommand(context, inputLines[0], THttpCommandEndpoint::ceApi);
    AssignLinesAsText(command->Text(), textLines ? *textLines : inputLines);
    ApplyCommandCategory(*command, category);
    AssignLinesAsText(command->Input(), inputLines);
    command->Execute();
    return true;
}

bool JsonToCommandLines(THttpServerContext* context, const THttpCommandStrings& bodyLines,
                        THttpCommandStrings& inputLines) {
    TApiJsonReader reader;
    TString error;
    if (!reader.Read(JoinBodyLines(bodyLines), error)) {
        AnswerInvalidJson(context, &bodyLines, inputLines, error);
        return false;
    }
    for (TString& line : reader.Lines) inputLines.Add(std::move(line));
    return true;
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

void AnswerInvalidJson(THttpServerContext* context, const THttpCommandStrings* bodyLines,
                       const THttpCommandStrings& inputLines, TStringView errorMessage) {
    auto command = std::make_unique<TDataInvalidJson>(context);
    command->SetJsonError(TString(errorMessage));
    command->SetEndpoint(THttpCommandEndpoint::ceApi);
    AssignLinesAsText(command->Text(), bodyLines && !bodyLines->Empty() ? *bodyLines : inputLines);
    command->SetCategory(THttpCommandCategory::ccNormal);
    AssignLinesAsText(command->Input(), inputLines);
    command->Execute();
    command->Send();
}

}  // namespace molvex

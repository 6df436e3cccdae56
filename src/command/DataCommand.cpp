#include "command/DataCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <system_error>

#include "foundation/Log.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilSecret.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using N = THttpCommandNeeded;
using F = THttpCommandFormat;
using PP = THttpCommandParameterProperty;

constexpr TStringView kUnexpectedError =
    u"Error: Unexpected error. Please copy this message and send it to the support.";
constexpr const char* kDocumentationBase = "https://docs.molvex.example/database/api/commands/";

// The answer as lines, joined with CR LF in the formatted formats and without separator
// otherwise, which is what deleting every CR and LF from the joined lines gives.
class TJsonLines {
public:
    explicit TJsonLines(bool formatted) : FFormatted(formatted) {}
    void Line(std::string_view text) {
        if (FFormatted && !FText.empty()) FText += "\r\n";
        FText += text;
        FLastLineStart = FText.size() - text.size();
    }
    void Append(std::string_view text) { FText += text; }
    void AddComma() {
        if (FText.size() == FLastLineStart) return;  // empty last line
        const char last = FText.back();
        if (last != ',' && last != '[' && last != '{') FText.push_back(',');
    }
    void RemoveComma() {
        if (FText.size() > FLastLineStart && FText.back() == ',') FText.pop_back();
    }
    void MarkLineStart(size_t start) { FLastLineStart = start; }
    std::string& Text() { return FText; }

private:
    bool FFormatted;
    std::string FText;
    size_t FLastLineStart = 0;
};

std::string Space(bool formatted, int n) { return formatted ? std::string(static_cast<size_t>(n), ' ') : ""; }

std::string ErrorMessage(int code) {
    switch (code) {
        case -32700:
            return "Parse error.";
        case -32600:
            return "Invalid Request.";
        case -32601:
            return "Method not found.";
        case -32602:
            return "Invalid params.";
        case -32603:
            return "Internal error.";
    }
    if (code >= -32099 && code <= -32000) return "Invalid content.";
    return "Internal error";
}

}  // namespace

TDataCommand::TDataCommand(THttpServerContext* context) : TCommandAnswer(context) {}

void TDataCommand::Renew() {
    RenewRequest();
    FCategory = THttpCommandCategory::ccNormal;
    FErrorCode = -32000;
    FRpcVersion.clear();
    FRpcId = TJsonVariant();
    FConnectError = false;
    // The lists of lines per parameter keep their memory: the check notes them anew.
    FParameterLinesNoted = false;
    FNotedLines = 0;
    FNamedLines.clear();
    RenewAnswer();
}

TString TDataCommand::CommandName() const { return StrUpperAlnum(Name()); }

TString TDataCommand::DocumentationUrl() const {
    return Utf8ToStr(kDocumentationBase) + StrLowerHyphen(GroupName()) + u"/" + StrLowerHyphen(Name()) + u".html";
}

void TDataCommand::SetInternal(bool internal) {
    if (internal == FInternal) return;
    FInternal = internal;
    if (internal) FEndpoint = THttpCommandEndpoint::ceRpc;
}

void TDataCommand::NeededChanged() {
    if (FNeeded.Contains(N::cnUid) && !FParameters.FindParameter(u"Uid"))
        AddParameter(u"Uid", THttpCommandParameterKind::pkString, {PP::ppNeeded, PP::ppUnique, PP::ppUpper});
}

const THttpCommandParameter& TDataCommand::AddParameter(const TString& name, THttpCommandParameterKind kind,
                                                        THttpCommandParameterPropertySet properties,
                                                        const char16_t* defaultValue, const TStringList* allowedArray,
                                                        const char16_t* description, const char16_t* versionInfo) {
    return FParameters.AddParameter(name, kind, properties, defaultValue, allowedArray, description, versionInfo);
}

THttpCommandParameterArray TDataCommand::ParametersSortedByNeeded() const {
    THttpCommandParameterArray sorted;
    for (size_t i = 0; i < FParameters.Count(); ++i)
        if (FParameters[i].Properties().Contains(PP::ppNeeded)) sorted.push_back(&FParameters[i]);
    for (size_t i = 0; i < FParameters.Count(); ++i)
        if (!FParameters[i].Properties().Contains(PP::ppNeeded)) sorted.push_back(&FParameters[i]);
    return sorted;
}

void TDataCommand::AddField(const TString& name, TFieldKind kind, THttpCommandFieldPropertySet properties,
                            const char16_t* description, const char16_t* versionInfo) {
    FFields.AddField(std::make_unique<THttpCommandField>(StrTrim(name), kind, properties, description, versionInfo));
}

TInternalDataCommand::TInternalDataCommand(TString name, TString group)
    : TDataCommand(nullptr), FName(std::move(name)), FGroup(std::move(group)) {
    SetInternal(true);
}

// ---- Typed parameter values ----------------------------------------------------------------

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kStopAtUndeclared = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kStopAtUndeclared = true;
#else
constexpr bool kStopAtUndeclared = false;
#endif
#else
constexpr bool kStopAtUndeclared = false;
#endif

[[noreturn]] void StopAtUndeclared(TStringView command, TStringView name) {
    std::fprintf(stderr, "Command \"%s\" reads the parameter \"%s\", which it does not declare.\n",
                 StrToUtf8(command).c_str(), StrToUtf8(name).c_str());
    std::abort();
}

int MatchDeclared(const THttpCommandParameterList& parameters, TStringView key) {
    // The checked lines' keys are in their form already (NormaliseNames), and the list finds a key
    // by its hash; the walk below decides whatever that does not settle. No two declarations of a
    // command share a name or short name, so the first match is the only one.
    if (const int found = parameters.IndexOfName(key); found >= 0) {
        const THttpCommandParameter& candidate = parameters[static_cast<size_t>(found)];
        if (StrSame(candidate.Name(), key) || (!candidate.ShortName().empty() && StrSame(candidate.ShortName(), key)))
            return found;
    }
    for (size_t p = 0; p < parameters.Count(); ++p) {
        const THttpCommandParameter& candidate = parameters[p];
        if (StrSame(candidate.Name(), key) || (!candidate.ShortName().empty() && StrSame(candidate.ShortName(), key)))
            return static_cast<int>(p);
    }
    return -1;
}

}  // namespace

int TDataCommand::MatchParameter(TStringView key) const { return MatchDeclared(FParameters, key); }

void TDataCommand::NoteParameterLines() const {
    // Lines added after the notes (a command made by hand and read in turns) are noted again.
    if (FParameterLinesNoted && FNotedLines == FInput.Count()) return;
    FParameterLinesNoted = true;
    FNotedLines = FInput.Count();
    ClearParameterLines();
    FNamedLines.clear();
    for (size_t i = 1; i < FInput.Count(); ++i) {
        TString key = StrKeyName(FInput[i]);
        if (FParameters.Count() == 0) {
            FNamedLines[std::move(key)].push_back(static_cast<uint32_t>(i));
            continue;
        }
        const int parameter = MatchParameter(key);
        if (parameter >= 0) FParameterLines[static_cast<size_t>(parameter)].push_back(static_cast<uint32_t>(i));
    }
}

std::span<const uint32_t> TDataCommand::LinesOf(TStringView name, std::vector<uint32_t>& scratch) const {
    if (FParameters.Count() == 0) {
        const TString key = StrUpperAlnum(name);
        NoteParameterLines();
        const auto named = FNamedLines.find(key);
        const auto shortNamed = FNamedLines.find(StrUpperAlnum(ParameterShortName(name)));
        if (shortNamed == FNamedLines.end() || shortNamed == named)
            return named == FNamedLines.end() ? std::span<const uint32_t>() : named->second;
        if (named == FNamedLines.end()) return shortNamed->second;
        std::merge(named->second.begin(), named->second.end(), shortNamed->second.begin(), shortNamed->second.end(),
                   std::back_inserter(scratch));
        return scratch;
    }
    const int parameter = FParameters.IndexOfName(name);
    if (parameter < 0) {
        if constexpr (kStopAtUndeclared) StopAtUndeclared(Name(), name);
        return {};
    }
    NoteParameterLines();
    if (static_cast<size_t>(parameter) >= FParameterLines.size()) return {};
    return FParameterLines[static_cast<size_t>(parameter)];
}

bool TDataCommand::Declares(TStringView name) const {
    return FParameters.Count() == 0 || FParameters.IndexOfName(name) >= 0;
}

const TString* TDataCommand::GivenLine(TStringView name) const {
    std::vector<uint32_t> scratch;
    const std::span<const uint32_t> lines = LinesOf(name, scratch);
    return lines.empty() ? nullptr : &FInput[lines.front()];
}

TString TDataCommand::DefaultText(TStringView name) const {
    const int parameter = FParameters.IndexOfName(name);
    if (parameter < 0) return TString();
    const char16_t* value = FParameters[static_cast<size_t>(parameter)].Default();
    return value ? TString(value) : TString();
}

bool TDataCommand::Given(TStringView name) const { return GivenLine(name) != nullptr; }

TString TDataCommand::Text(TStringView name) const {
    const TString* line = GivenLine(name);
    return line ? StrValuePart(*line) : DefaultText(name);
}

TStringList TDataCommand::Texts(TStringView name) const {
    std::vector<uint32_t> scratch;
    TStringList values;
    for (const uint32_t line : LinesOf(name, scratch)) values.push_back(StrValuePart(FInput[line]));
    return values;
}

std::span<const uint32_t> TDataCommand::LinesAt(size_t parameter) const {
    NoteParameterLines();
    if (parameter >= FParameterLines.size()) return {};
    return FParameterLines[parameter];
}

namespace {

// The lines of several parameters in the order of the request. Each parameter's lines ascend:
// merged in turn into the lines of those before, a parameter without lines costs nothing, and a
// million RECORD lines are merged with the few others once.
template <typename LinesOf>
std::vector<TDataCommand::TParameterLine> MergeParameterLines(const THttpCommandStrings& input, size_t count,
                                                              LinesOf linesOf) {
    std::vector<std::pair<uint32_t, size_t>> lines;
    for (size_t name = 0; name < count; ++name) {
        std::vector<uint32_t> scratch;
        const std::span<const uint32_t> own = linesOf(name, scratch);
        if (own.empty()) continue;
        const auto before = static_cast<std::ptrdiff_t>(lines.size());
        for (const uint32_t line : own) lines.emplace_back(line, name);
        if (before > 0) std::inplace_merge(lines.begin(), lines.begin() + before, lines.end());
    }
    // Each line's text is read once, in parts for a large request: its lines lie all over the heap.
    std::vector<TDataCommand::TParameterLine> ordered(lines.size());
    ForEachLinePart(0, lines.size(), [&](size_t begin, size_t end) {
        for (size_t index = begin; index < end; ++index) {
            const auto& [line, name] = lines[index];
            const TStringView text = input[line];
            const size_t eq = text.find(u'=');
            ordered[index] = {name, eq == TStringView::npos ? TStringView() : text.substr(eq + 1)};
        }
    });
    return ordered;
}

}  // namespace

std::vector<TDataCommand::TParameterLine> TDataCommand::ParameterLines(std::span<const TStringView> names) const {
    if (FParameters.Count() == 0)
        return MergeParameterLines(FInput, names.size(), [&](size_t name, std::vector<uint32_t>& scratch) {
            return LinesOf(names[name], scratch);
        });
    // The names as one set: a walk over a hundred declared names looks them up once per thread.
    const std::span<const int> indexes = FParameters.IndexesOfNames(names);
    if constexpr (kStopAtUndeclared)
        for (size_t name = 0; name < names.size(); ++name)
            if (indexes[name] < 0) StopAtUndeclared(Name(), names[name]);
    return ParameterLinesAt(indexes);
}

std::vector<TDataCommand::TParameterLine> TDataCommand::ParameterLinesAt(std::span<const int> parameters) const {
    return MergeParameterLines(FInput, parameters.size(), [&](size_t name, std::vector<uint32_t>&) {
        return parameters[name] < 0 ? std::span<const uint32_t>() : LinesAt(static_cast<size_t>(parameters[name]));
    });
}

bool TDataCommand::Bool(TStringView name) const {
    bool value = false;
    return StrTryBoolean(StrTrim(Text(name)), value) && value;
}

int32_t TDataCommand::Integer(TStringView name) const {
    int32_t value = 0;
    return StrTryInteger(StrTrim(Text(name)), value) ? value : 0;
}

int64_t TDataCommand::Int64(TStringView name) const {
    const std::string text = StrToUtf8(StrTrim(Text(name)));
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

double TDataCommand::Double(TStringView name) const {
    double value = 0;
    return StrTryNumber(StrTrim(Text(name)), value) ? value : 0;
}

// ---- Check ---------------------------------------------------------------------------------

void TDataCommand::ReplaceVariables() {
    if (!FDatabase) return;
    const auto variables = FDatabase->VariableValues();
    if (variables.empty()) return;
    static constexpr TStringView kPrefixes[] = {u"<Global:", u"<GlobalVar:", u"<GlobalVariable:", u"<Var:",
                                                u"<Variable:"};
    for (size_t i = 0; i < FInput.Count(); ++i) {
        if (StrStarts(u"TEXT=", FInput[i])) continue;
        TString line = FInput[i];
        if (line.find(u'<') == TString::npos) continue;
        for (const auto& [name, value] : variables)
            for (TStringView prefix : kPrefixes) line = StrReplaceAllText(line, TString(prefix) + name + u">", value);
        FInput.Set(i, std::move(line));
    }
}

namespace {

void NormaliseLine(THttpCommandStrings& input, size_t index) {
    const TString& given = input[index];
    const TStringView line = StrTrimView(given);
    const size_t eq = line.find(u'=');
    const TString key = StrUpperAlnum(eq == TStringView::npos ? line : line.substr(0, eq));
    const TStringView value = eq == TStringView::npos ? TStringView() : line.substr(eq + 1);
    // A value that is the given text's own tail needs no comparing: a line of a bulk request is
    // long, and is almost always so.
    if (given.size() == key.size() + 1 + value.size() && given[key.size()] == u'=' &&
        (value.data() == given.data() + key.size() + 1 || TStringView(given).substr(key.size() + 1) == value)) {
        // The key only differs in case where it has the units of its form: upper-cased in place.
        TString& text = input.Line(index);
        for (size_t unit = 0; unit < key.size(); ++unit) text[unit] = key[unit];
        return;
    }
    TString text;
    text.reserve(key.size() + 1 + value.size());
    text.append(key).append(u"=").append(value);
    input.Set(index, std::move(text));
}

// What the check of one line finds, before the lines are taken in their order.
enum class TLineState : uint8_t { lsComment, lsNoEqual, lsWrong, lsFailed, lsKept, lsChanged };
struct TLineCheck {
    TLineState State = TLineState::lsComment;
    int Parameter = -1;
    // The line's key, for a line that fails as not unique.
    TString Key;
    // The new line of an lsChanged line; the error of an lsFailed one.
    TString Text;
};

TLineCheck CheckLineAlone(const THttpCommandParameterList& parameters, const TString& line) {
    TLineCheck check;
    TString key = StrKeyName(line);
    if (StrSame(key, u"COMMENT")) return check;
    if (key.empty()) {
        check.State = TLineState::lsNoEqual;
        return check;
    }
    check.Parameter = MatchDeclared(parameters, key);
    if (check.Parameter < 0) {
        check.State = TLineState::lsWrong;
        return check;
    }
    const THttpCommandParameter& parameter = parameters[static_cast<size_t>(check.Parameter)];
    // A line by the short name is checked under the long one.
    TString renamed;
    if (!StrSame(parameter.Name(), key)) renamed = StrUpperTrim(parameter.Name()) + u"=" + StrValuePart(line);
    if (parameter.Properties().Contains(PP::ppUnique)) check.Key = std::move(key);
    TString error, checked;
    bool changed = false;
    if (!parameter.CheckLine(renamed.empty() ? TStringView(line) : TStringView(renamed), checked, changed, error)) {
        check.State = TLineState::lsFailed;
        check.Text = std::move(error);
        return check;
    }
    // The line stays where the check left it as it was.
    check.State = changed || !renamed.empty() ? TLineState::lsChanged : TLineState::lsKept;
    if (changed)
        check.Text = std::move(checked);
    else if (!renamed.empty())
        check.Text = std::move(renamed);
    return check;
}

}  // namespace

void TDataCommand::NormaliseNames() {
    // A request may carry a million lines: each is made anew as one text, and only when it is not
    // in its form already.
    THttpCommandStrings& input = FInput;
    ForEachLinePart(1, input.Count(), [&input](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) NormaliseLine(input, i);
    });
}

void TDataCommand::ClearParameterLines() const {
    FParameterLines.resize(FParameters.Count());
    for (std::vector<uint32_t>& lines : FParameterLines) lines.clear();
}

bool TDataCommand::CheckParameterLines() {
    ClearParameterLines();
    FParameterLinesNoted = true;
    FNotedLines = FInput.Count();
    // What a line's check finds depends on that line alone, but for a unique parameter given
    // twice: each line is checked on its own first (a large request in parts on the pool, which
    // see only the lines and the declarations), then the lines are taken in their order, so the
    // first failing line answers as before.
    const THttpCommandParameterList& parameters = FParameters;
    const THttpCommandStrings& input = FInput;
    std::vector<TLineCheck> checks(input.Count());
    ForEachLinePart(1, input.Count(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) checks[i] = CheckLineAlone(parameters, input[i]);
    });
    for (size_t i = 1; i < FInput.Count(); ++i) {
        TLineCheck& check = checks[i];
        if (check.State == TLineState::lsComment) continue;
        FErrorCode = -32602;
        if (check.State == TLineState::lsNoEqual || check.State == TLineState::lsWrong) {
            FOutput.Error(check.State == TLineState::lsNoEqual ? u"No equal separator." : u"Wrong parameter.");
            FOutput.Value(u"Parameter", FInput[i]);
            return false;
        }
        // The lines of a parameter are noted as they pass, so a parameter with lines is found.
        std::vector<uint32_t>& found = FParameterLines[static_cast<size_t>(check.Parameter)];
        if (FParameters[static_cast<size_t>(check.Parameter)].Properties().Contains(PP::ppUnique) && !found.empty()) {
            FOutput.Error(u"Not unique.");
            FOutput.Value(u"Parameter", check.Key);
            return false;
        }
        if (check.State == TLineState::lsFailed) {
            FOutput.Error(check.Text);
            FOutput.Value(u"Parameter", FInput[i]);
            return false;
        }
        if (check.State == TLineState::lsChanged) FInput.Set(i, std::move(check.Text));
        found.push_back(static_cast<uint32_t>(i));
        FErrorCode = -32000;
    }
    return true;
}

bool TDataCommand::CheckNeededParameters() {
    TStringList missing;
    for (size_t p = 0; p < FParameters.Count(); ++p)
        if (FParameters[p].Properties().Contains(PP::ppNeeded) && FParameterLines[p].empty())
            missing.push_back(FParameters[p].Name());
    if (missing.empty()) return true;
    FOutput.Error(u"Parameter needed.");
    FOutput.Value(u"Parameter", StrJoin(missing, u",", false, false, false));
    return false;
}

bool TDataCommand::Check() {
    if (FInternal) {
        NoteParameterLines();
        return true;
    }
    if (IsUnknownCommand()) {
        FUid = FInput.ValueByName(u"Uid");
        return true;
    }
    if (!THttpCommand::Check()) return false;
    ReplaceVariables();
    NormaliseNames();
    return CheckParameterLines() && CheckNeededParameters();
}

// ---- Run -----------------------------------------------------------------------------------

bool TDataCommand::LockDatabase() {
    if (!NeedsDatabaseLock()) return true;
    const TLock& lock = FDatabase->CommandLock();
    // A command run inside another command's run goes under the lock its caller holds, when that
    // lock is as strong as it needs; a write under a caller that only reads would change what the
    // caller is reading, and waiting for the write lock would wait for the caller itself.
    const TLockMode held = lock.HeldMode();
    if (held == TLockMode::lmWrite || (held == TLockMode::lmRead && FDatabaseLock == TDatabaseLock::dlRead))
        return true;
    if (held == TLockMode::lmRead) {
        FOutput.Error(kWriteUnderReadLock);
        FOutput.Value(u"Command", Name());
        return false;
    }
    return TakeDatabaseLock();
}

bool TDataCommand::CheckAccess() {
    if (FInternal || IsUnknownCommand()) return true;
    return THttpCommand::Check();
}

TDataCommand::~TDataCommand() {
    // The lines of a large request go back to the pool that made them, off the answering thread.
    if (FInput.Count() >= kLinesInParts) ReleaseInBackground(FInput.TakeLines());
}

void TDataCommand::Execute() {
    if (Check() && LockDatabase()) {
        Guarded(u"FEA533D4-4D75-4E37-9A7F-50997E7E8D65", [&] { Run(); });
        UnlockDatabase();
    }
    Finish();
}

void TDataCommand::Finish() {
    // Whatever the run answered after its answer grew too large, the answer is this error.
    if (FAnswerTooLarge) {
        FOutput.Clear();
        FOutput.Error(u"Answer too large.");
        FOutput.Value(u"Bytes", FAnswerTooLargeBytes);
        FOutput.Value(u"MaxBytes", FMaxAnswerBytes);
        FStatistic.DeleteName(u"Records");
    }
    CommandMaskSecrets(FText);
    CommandMaskSecrets(FInput);
    SetStatusCode();
    AddStatistic();
    LogCommand();
    FinishStream();
}

void TDataCommand::SetStatusCode() {
    if (!FContext) return;
    int status = 200;
    if (FEndpoint == THttpCommandEndpoint::ceApi && !Success()) {
        // A name that matches nothing is not found; an empty one is a bad request.
        if (IsUnknownCommand() && FErrorCode == -32601)
            status = 404;
        else if (FOutput[0] == kUnexpectedError)
            status = 500;
        else
            status = 400;
    }
    FContext->SetStatusCode(status);
}

void TDataCommand::AddStatistic() {
    FStatistic.Value(u"Server Milliseconds", ElapsedMilliseconds());
    if (IsStreamFormat()) FStatistic.Value(u"Stream Bytes", static_cast<int64_t>(FStream.Size()));
    FStatistic.Sort();
}

void TDataCommand::LogInfo(TString& databaseName, TString& userName, bool& individualLog) const {
    databaseName.clear();
    userName.clear();
    individualLog = false;
    // The unknown-command answer has no checked session; its entry goes to the log of the
    // session its Uid names.
    if (IsUnknownCommand()) {
        CommandHost().FindConnectionInfo(FUid, databaseName, userName, individualLog);
        return;
    }
    if (FDatabase) databaseName = FDatabase->DatabaseName();
    if (FUser) {
        userName = FUser->UserName();
        individualLog = FUser->IsIndividualLog();
    }
}

void TDataCommand::LogCommand() {
    TLog& log = Log();
    // Replays and scripts run many calls with their kind unlogged: nothing of the entry is made.
    if (!log.Wanted(FKind)) return;
    TString databaseName, userName;
    bool individualLog = false;
    LogInfo(databaseName, userName, individualLog);
    log.AddData(FContext, FEndpoint, FKind, databaseName, userName, individualLog, &FText, &FInput, &FOutput,
                &FStatistic);
}

void TDataCommand::FinishStream() {
    if (!IsStreamFormat()) return;
    FStream.AddPart(u"Output", FOutput);
    FStream.AddPart(u"Statistic", FStatistic);
    FStream.AddEnd();
}

// ---- Send ----------------------------------------------------------------------------------

void TDataCommand::Send() {
    switch (FFormat) {
        case F::cfFormattedJson:
        case F::cfFieldsFormattedJson:
            SendJson(true);
            break;
        case F::cfStream:
        case F::cfJavaScriptStream:
            SendStream();
            break;
        case F::cfJson:
        case F::cfFieldsJson:
            SendJson(false);
            break;
    }
}

std::string TDataCommand::JsonAnswer() {
    const bool fmt = Formatted();
    const std::string s1 = Space(fmt, 1), s2 = Space(fmt, 2), s4 = Space(fmt, 4), s6 = Space(fmt, 6),
                      s8 = Space(fmt, 8);
    const bool rpc = FEndpoint == THttpCommandEndpoint::ceRpc;
    TJsonLines json(fmt);
    json.Line("{");
    if (rpc) {
        json.Line(s2 + "\"id\":" + s1 + JsonVariant(FRpcId) + ",");
        json.Line(s2 + "\"jsonrpc\":" + s1 + "\"2.0\",");
    }
    if (Success()) {
        if (!(FEndpoint == THttpCommandEndpoint::ceApi && FProperties.Contains(THttpCommandProperty::cpNoFields))) {
            json.Line(s2 + "\"result\":" + s1 + "{");
            if (!FFieldNames.empty() && FFieldNames.size() == FFieldKinds.size()) {
                json.Line(s4 + "\"fields\":" + s1 + "[");
                for (size_t i = 0; i < FFieldNames.size(); ++i) {
                    json.Line(s6 + "{");
                    json.Line(s8 + "\"name\":" + s1 + JsonString(FFieldNames[i]) + ",");
                    json.Line(s8 + "\"type\":" + s1 + JsonString(FFieldKinds[i]));
                    json.Line(s6 + (i + 1 < FFieldNames.size() ? "}," : "}"));
                }
                json.Line(s4 + "]");
                json.AddComma();
                json.Line(s4 + "\"records\":" + s1 + "[");
                if (!FRecords.empty()) {
                    // The record lines carry their own line separators.
                    json.Append(FRecords);
                    json.MarkLineStart(json.Text().size() - 1);
                    json.RemoveComma();
                }
                json.Line(s4 + "]");
            }
            json.Line(s2 + "},");
        }
    } else {
        json.Line(s2 + "\"error\":" + s1 + "{");
        if (rpc) json.Line(s4 + "\"code\":" + s1 + std::to_string(FErrorCode) + ",");
        json.Line(s4 + "\"message\":" + s1 + JsonString(Utf8ToStr(ErrorMessage(FErrorCode))) + ",");
        json.Line(s4 + "\"data\":" + s1 + "[");
        bool first = true;
        for (const TString& line : FOutput.Lines()) {
            if (THttpCommandStrings::NameOf(line) == u"Line") continue;
            if (!first) json.Append(",");
            json.Line(s6 + JsonString(line));
            first = false;
        }
        json.Line(s4 + "]");
        json.Line(s2 + "}");
    }
    if (!FStatistic.Empty()) {
        json.AddComma();
        json.Line(s2 + "\"statistic\":" + s1 + "[");
        for (size_t i = 0; i < FStatistic.Count(); ++i)
            json.Line(s4 + JsonString(FStatistic[i]) + (i + 1 < FStatistic.Count() ? "," : ""));
        json.Line(s2 + "]");
    }
    // No comma may stand before the closing brace, whichever parts were written.
    json.RemoveComma();
    json.Line("}");
    return std::move(json.Text());
}

void TDataCommand::SendJson(bool formatted) {
    (void)formatted;  // the format already says whether the answer is indented
    if (!FContext) return;
    bool sent = false;
    try {
        sent = FContext->SendResponse("application/json; charset=utf-8", JsonAnswer());
        // A cut of the server's own is no failure of the client's.
        if (!sent && !FContext->CutByServer()) CommandHost().DeleteConnection(FUid);
    } catch (...) {
        // A client that went away must not take the server thread with it.
    }
}

void TDataCommand::SendStream() {
    if (!FContext) return;
    try {
        if (!FContext->SendResponse("application/octet-stream", FStream.Bytes()) && !FContext->CutByServer())
            CommandHost().DeleteConnection(FUid);
    } catch (...) {
    }
}

}  // namespace molvex

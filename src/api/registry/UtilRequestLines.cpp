#include "api/registry/UtilRequestLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "api/registry/RequestBodyLines.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr TStringView kVisualScriptItems = u"VisualScriptItems";
constexpr TStringView kVisualScriptDatabase = u"VisualScriptDatabase";
constexpr TStringView kVisualScriptQuery = u"VisualScriptQuery";

}  // namespace

THttpCommandStrings RequestTextHead(std::string_view body) {
    const std::string_view text = TRequestBodyLines::WithoutBom(body);
    // The lambda moves this offset on with each call, so no line behind the last one asked for is
    // searched or converted.
    size_t position = 0;
    return LogHeadLines(
        [&](TString& line) {
            std::string_view bytes;
            if (!TRequestBodyLines::NextLine(text, position, bytes)) return false;
            // A longer line is cut by the log anyway: only the part it can show is converted.
            line = Utf8ToStr(Utf8Head(bytes, kLogPartBytes));
            return true;
        },
        body.size());
}

bool CheckHeaderSession(TDataCommand& command, const TString& sessionId) {
    const TString id = StrTrim(sessionId);
    // A blank id skips the check here and leaves any refusal to the command's own run.
    if (id.empty()) return true;
    THttpCommandStrings& input = command.Input();
    // The check finds the session in the input, so the Uid line goes in for its duration. It comes
    // out again after success, because AddSessionLine appends it behind the body's lines.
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
    // The JSON-RPC code for an invalid request.
    command.SetErrorCode(-32600);
    command.Output().Error(u"Too many parameter lines.");
    command.Output().Value(u"Lines", static_cast<int64_t>(lines));
    command.Output().Value(u"Limit", static_cast<int64_t>(maxLines));
}

// For example, the path Filter, Name with the value 5 gives "Filter=Name.5". A path with no kept
// name gives the value text alone, without "=".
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
        // Only the first kept name is translated, by the last container before it: Text under
        // VisualScriptQuery becomes GROUPTEXT, then VISUALGROUPTEXT.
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
    // Split once: the count of lines is the split's.
    const TRequestBodyLines lines(body);
    const size_t count = lines.Count();
    // Comment and blank lines count towards the cap too. A body of 3 lines with first 1 has 2
    // parameters; a body shorter than first has 0, where a plain subtraction would wrap around.
    const size_t parameters = count > first ? count - first : 0;
    if (parameters > maxLines) {
        WriteTooManyLines(command, parameters, maxLines);
        SendRefusal(command);
        return false;
    }
    THttpCommandStrings& input = command.Input();
    // The extra place is for the Uid line that the loaders add afterwards.
    input.Reserve(input.Count() + parameters + 1);
    // The lines of a large body become texts on several threads, a part of them each, right in
    // their places among the command's lines.
    if (parameters < kLinesInParts) {
        for (size_t i = first; i < lines.Count(); ++i) {
            TString line = lines[i];
            if (!IsCommentLine(line)) input.Add(std::move(line));
        }
        return true;
    }
    const size_t base = input.Count();
    // All places exist before the threads start, so no thread makes the list grow while another
    // writes to its line.
    input.Resize(base + parameters);
    // One byte per line, not vector<bool>, whose packed bits would make threads write to the same
    // byte.
    std::vector<uint8_t> comments(parameters);
    ForEachLinePart(0, parameters, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            TString& line = input.Line(base + i);
            line = lines[first + i];
            comments[i] = IsCommentLine(line);
        }
    });
    // Comment lines, where there are any, leave their places to the lines behind them.
    if (std::find(comments.begin(), comments.end(), uint8_t{1}) == comments.end()) return true;
    size_t kept = base;
    for (size_t i = 0; i < parameters; ++i) {
        if (comments[i]) continue;
        if (kept != base + i) input.Line(kept) = std::move(input.Line(base + i));
        ++kept;
    }
    input.Resize(kept);
    return true;
}

bool IsCommentLine(TStringView line) {
    const TStringView trimmed = StrTrimView(line);
    return trimmed.empty() || trimmed.starts_with(u"#") || trimmed.starts_with(u"//") || trimmed.starts_with(u"--");
}

void AddSessionLine(THttpCommandStrings& lines, const TString& sessionId) {
    const TString id = StrTrim(sessionId);
    // This has to run after the body's lines are in, or a Uid line of the body would not be found.
    if (lines.IndexOfName(u"Uid") < 0 && !id.empty()) lines.Add(u"Uid=" + id);
}

namespace {

// Whether the text holds a CR or LF, looked for four units at a time: every call of a replay or a
// script passes here twice.
bool HasBreak(TStringView text) {
    constexpr uint64_t kOnes = 0x0001000100010001;
    constexpr uint64_t kHighs = 0x8000800080008000;
    // Not zero exactly when one of the four 16-bit units is zero: 0x0000 - 1 borrows and sets the
    // high bit, while ~units rules out units that had that bit already. A borrow can mark a higher
    // unit wrongly, but only above a real zero, so the yes or no stays right.
    const auto zeroUnit = [](uint64_t units) { return (units - kOnes) & ~units & kHighs; };
    size_t index = 0;
    for (; index + 4 <= text.size(); index += 4) {
        uint64_t units;
        // The copy allows text at any alignment to be read as a 64-bit number.
        std::memcpy(&units, text.data() + index, sizeof units);
        // XOR with the sought character in all four places turns a matching unit into zero.
        if (zeroUnit(units ^ (kOnes * u'\r')) | zeroUnit(units ^ (kOnes * u'\n'))) return true;
    }
    // The last one to three units, too few for a full step.
    for (; index < text.size(); ++index)
        if (text[index] == u'\r' || text[index] == u'\n') return true;
    return false;
}

}  // namespace

void AssignLinesAsText(THttpCommandStrings& target, const THttpCommandStrings& source) {
    // Lines without breaks are taken as they are, into the memory the target's lines have.
    bool broken = false;
    for (const TString& line : source.Lines()) broken = broken || HasBreak(line);
    if (!broken) {
        target.Assign(source.Lines());
        return;
    }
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
            // CR LF counts as one break: in "a\r\nb" the end is 1 and the next start 3. A break at
            // the end of a line leaves an empty line behind it.
            start = end + (line[end] == u'\r' && end + 1 < line.size() && line[end + 1] == u'\n' ? 2 : 1);
        }
    }
    target.Assign(lines);
}

void ApplyCommandCategory(TDataCommand& command, THttpCommandCategory category) {
    command.SetCategory(category);
    // Only the internal categories change the format, and only the locked ones the lock; ccNormal
    // leaves both as the command has them.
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

TString VisualParameterName(TStringView name) {
    static constexpr std::pair<TStringView, TStringView> kNames[] = {
        {u"INFOS", u"GROUPINFOS"}, {u"TEXT", u"GROUPTEXT"}, {u"ID", u"ITEMID"}, {u"INPUT", u"ITEMINPUT"},
        {u"COLOR", u"ITEMCOLOR"},  {u"X", u"ITEMX"},        {u"Y", u"ITEMY"},
    };
    const TString upper = StrUpperTrim(name);
    for (const auto& [member, parameter] : kNames)
        if (upper == member) return TString(parameter);
    // A name outside the table is still returned in upper case, so JsonPathLine can compare it
    // with "VISUAL".
    return upper;
}

}  // namespace molvex

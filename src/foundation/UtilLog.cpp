/*
 * Builds one log entry in two forms at once, readable text lines and JSON lines, from the same
 * values. LogBuildEntry drives it: it writes section after section to both lists, with TJsonEntry
 * keeping the brackets and commas of the JSON side right. Request content, input and output first
 * pass through LogHeadLines, which masks secrets line by line and then cuts the list to a byte
 * limit. Sizes are counted in UTF-8 bytes although the texts are UTF-16, so the helpers measure
 * and cut by whole characters. The remaining functions shorten single texts, decide which headers
 * are masked and form the parts of log file names.
 */
#include "foundation/UtilLog.h"

#include <string>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilJson.h"
#include "foundation/UtilSecret.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Stands in for the value of a masked header; the header's name is still logged.
constexpr TStringView kReplacedInLog = u"*** Replaced in log ***";

// The JSON form: one member or element per line, sections indented by two blanks and their
// lines by four, every line of a section but the last ending with ",".
class TJsonEntry {
public:
    // Keeps a reference to the caller's list, which must outlive this object and not be changed
    // elsewhere until Finish. The order of calls is Begin, then Member or Element, then End for
    // each section, and Finish once.
    explicit TJsonEntry(std::vector<std::string>& lines) : FLines(lines) { FLines.emplace_back("{"); }

    // Sections do not nest: one pair of flags remembers the bracket to close and whether anything
    // was written. Member belongs to a section begun with array false, Element to one with array
    // true.
    void Begin(const char* key, bool array) {
        FArray = array;
        FEmpty = true;
        FLines.push_back(std::string("  \"") + key + "\": " + (array ? "[" : "{"));
    }
    // The value must be finished JSON, quotes included; only the key is quoted here. The comma is
    // written at once and taken back by End from the last line.
    void Member(const char* key, std::string value) {
        FLines.push_back(std::string("    \"") + key + "\": " + std::move(value) + ",");
        FEmpty = false;
    }
    void Element(std::string value) {
        FLines.push_back("    " + std::move(value) + ",");
        FEmpty = false;
    }
    void End() {
        // In an empty section the last line is the opening bracket itself, which must keep its
        // final character.
        if (!FEmpty) FLines.back().pop_back();
        FLines.emplace_back(FArray ? "  ]," : "  },");
    }
    void Finish() {
        // Removes the comma End left after the last section. With no section before it, this would
        // eat the opening brace.
        FLines.back().pop_back();
        FLines.emplace_back("}");
    }

private:
    std::vector<std::string>& FLines;
    bool FArray = false;
    bool FEmpty = true;
};

// What the JSON form writes around a line of a list: the indent, the quotes, the comma and CR LF.
constexpr size_t kLineFraming = 8;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-8 bytes of the character at text[i] and the code units it takes; a lone surrogate is
// written as U+FFFD.
std::pair<size_t, size_t> Utf8Char(TStringView text, size_t i) {
    const char16_t c = text[i];
    if (c < 0x80) return {1, 1};
    if (c < 0x800) return {2, 1};
    // A pair such as D83D DE00 gives four bytes for two units. The length test keeps a high
    // surrogate at the very end from reading past the text.
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) return {4, 2};
    // U+FFFD takes three bytes, the same as an ordinary character from 0x800 up, so a lone
    // surrogate needs no case of its own.
    return {3, 1};
}

size_t Utf8Size(TStringView text) {
    // Measured for every line of a large input, so ASCII takes the short way.
    const char16_t* const units = text.data();
    size_t size = 0;
    for (size_t i = 0; i < text.size();) {
        if (units[i] < 0x80) {
            ++size;
            ++i;
            continue;
        }
        const auto [bytes, taken] = Utf8Char(text, i);
        size += bytes;
        i += taken;
    }
    return size;
}

// The code units of the text's start whose UTF-8 form fits in maxBytes, never half a pair.
size_t Utf8Prefix(TStringView text, size_t maxBytes) {
    size_t size = 0, i = 0;
    while (i < text.size()) {
        const auto [bytes, units] = Utf8Char(text, i);
        // Stops at the first character that does not fit: of "aé" with 2 bytes allowed only "a"
        // stays, since "é" needs two more.
        if (size + bytes > maxBytes) break;
        size += bytes;
        i += units;
    }
    return i;
}

// A line as the log shows it. Masked before it is measured or cut, so a cut can never leave a
// secret's value behind a name the mask no longer recognises.
TString MaskedLine(const TString& line) {
    // CommandMaskSecrets works on a list, so the line travels in a list of one.
    THttpCommandStrings one;
    one.Add(line);
    CommandMaskSecrets(one);
    return one[0];
}

// A null list and an empty one both mean that the section is left out.
bool HasLines(const THttpCommandStrings* list) { return list != nullptr && !list->Empty(); }

// A section of plain lines in both forms.
void AddLines(const char* heading, const char* key, const THttpCommandStrings& lines, TStringList& text,
              TJsonEntry& json) {
    text.push_back(Utf8ToStr(heading));
    json.Begin(key, true);
    for (const TString& line : lines.Lines()) {
        text.push_back(u"  " + line);
        json.Element(JsonString(line));
    }
    json.End();
}

TString TwoDigits(int value) {
    TString text = IntToStr(value);
    return value < 10 ? u"0" + text : text;
}

// Pads to four digits and leaves longer numbers whole.
TString FourDigits(int value) {
    TString text = IntToStr(value);
    while (text.size() < 4) text.insert(text.begin(), u'0');
    return text;
}

}  // namespace

THttpCommandStrings LogHeadLines(const THttpCommandStrings& lines, size_t maxBytes) {
    uint64_t total = 0;
    // Counts the lines before masking, each with two bytes for its line end: "ab" and "c" make 4 +
    // 3 = 7. Only the size note uses this sum.
    for (const TString& line : lines.Lines()) total += Utf8Size(line) + 2;
    size_t next = 0;
    return LogHeadLines(
        [&](TString& line) {
            if (next == lines.Count()) return false;
            line = lines[next++];
            return true;
        },
        total, maxBytes);
}

// Pulls lines only until the room is used up, so a large source is neither read to its end nor
// held in memory. That is why the caller has to supply the total size.
THttpCommandStrings LogHeadLines(const std::function<bool(TString&)>& nextLine, uint64_t totalBytes, size_t maxBytes) {
    // The lines, masked, while they fit the whole room; a list that fits is kept as it is.
    TStringList masked;
    size_t cost = 0;
    bool more = true;
    // The cost is tested before nextLine is called. So more turns false only if the source ended
    // while everything still fitted; a last line that overruns the room leaves it true and leads
    // to the cut below.
    for (TString line; cost <= maxBytes && (more = nextLine(line));) {
        masked.push_back(MaskedLine(line));
        cost += Utf8Size(masked.back()) + kLineFraming;
    }
    THttpCommandStrings head;
    if (!more) {
        head.Assign(masked);
        return head;
    }
    // Otherwise the head shares the room with the note of the whole size.
    const TString note = u"... (" + IntToStr(static_cast<int64_t>(totalBytes)) + u" bytes)";
    const size_t noteCost = Utf8Size(note) + kLineFraming;
    // Guards the unsigned subtraction. With less room than the note needs, the result is the note
    // alone, which may then exceed maxBytes.
    size_t room = maxBytes > noteCost ? maxBytes - noteCost : 0;
    for (TString& line : masked) {
        // Two ASCII lines of 60 bytes with maxBytes 100 and a total of 124: the note costs 15 + 8
        // = 23 and leaves 77. The first line takes 68, and of the second one byte fits in the
        // remaining 9.
        const size_t lineCost = Utf8Size(line) + kLineFraming;
        if (lineCost <= room) {
            room -= lineCost;
            head.Add(std::move(line));
            continue;
        }
        if (room > kLineFraming) {
            line.resize(Utf8Prefix(line, room - kLineFraming));
            // Empty when the first character alone needs more bytes than are left.
            if (!line.empty()) head.Add(std::move(line));
        }
        // Later lines are not tried even if they are short enough, so the head is an unbroken
        // start of the list.
        break;
    }
    head.Add(note);
    return head;
}

std::string LogHeadText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    const std::string note = " ... (" + std::to_string(text.size()) + " bytes)";
    // For 5000 bytes and a limit of 1000 the note has 17 bytes and 983 are kept at most. keep
    // stays below text.size(), so the loop's text[keep] is a byte of the text.
    size_t keep = maxBytes > note.size() ? maxBytes - note.size() : 0;
    // The first byte left out must begin a character, so the kept part ends on a whole one.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return std::string(text.substr(0, keep)) + note;
}

// The CSRF header's name is a setting; while it is blank it takes no part in the comparison.
bool LogIsMaskedHeader(TStringView name, TStringView csrfHeaderName) {
    return StrSame(name, u"cookie") || StrSame(name, u"user-agent") || StrSame(name, u"authentication") ||
           StrSame(name, u"authorization") || (!StrTrim(csrfHeaderName).empty() && StrSame(name, csrfHeaderName));
}

TString LogDataFilePart(TStringView database, TStringView user, bool individualLog) {
    // Without a database there is no part at all, not even the closing "_".
    if (database.empty()) return TString();
    TString part(database);
    if (individualLog && !user.empty()) part += u"@" + TString(user);
    part += u"_";
    TString clean;
    clean.reserve(part.size());
    for (char16_t c : part)
        if (c == u' ' || c == u'@' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
            (c >= u'a' && c <= u'z'))
            clean.push_back(c);
    // Characters outside the set are dropped, not replaced: database "My-Db" and user "J.Doe" with
    // individualLog give "MyDb@JDoe_". No "/" or "." can remain in the part.
    return clean;
}

// Fields of fixed width, so with four-digit years the texts sort in time order. The milliseconds
// are decoded but left out.
TString LogDateTimeText(double dateTime) {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(dateTime, year, month, day);
    DecodeTime(dateTime, hour, minute, second, msec);
    return FourDigits(year) + u"-" + TwoDigits(month) + u"-" + TwoDigits(day) + u" " + TwoDigits(hour) + u":" +
           TwoDigits(minute) + u":" + TwoDigits(second);
}

TString LogFileDateText(double dateTime) {
    int year, month, day;
    DecodeDate(dateTime, year, month, day);
    return FourDigits(year) + u"_" + TwoDigits(month) + u"_" + TwoDigits(day);
}

// Both output lists are emptied first, so their former content is lost. A null context leaves out
// the connection, request, header and status sections; the info section is written in any case.
void LogBuildEntry(THttpServerContext* context, THttpCommandEndpoint endpoint, THttpCommandKind kind,
                   TStringView database, TStringView user, const THttpCommandStrings* text,
                   const THttpCommandStrings* input, const THttpCommandStrings* output,
                   const THttpCommandStrings* statistic, TStringList& textLines, std::vector<std::string>& jsonLines) {
    textLines.clear();
    jsonLines.clear();
    TJsonEntry json(jsonLines);

    // Id and times are taken once, so that both forms of the entry carry the same values.
    const TString id = NewGuidText();
    const TString local = LogDateTimeText(Clock().Now());
    const TString utc = LogDateTimeText(Clock().NowUtc());
    const TString endpointText = HttpCommandEndpointText(endpoint);
    const TString kindText = HttpCommandKindText(kind);
    textLines.push_back(u"[Info]");
    textLines.push_back(u"  Id=" + id);
    textLines.push_back(u"  LocalDateTime=" + local);
    textLines.push_back(u"  UtcDateTime=" + utc);
    if (!database.empty()) textLines.push_back(u"  Database=" + TString(database));
    if (!user.empty()) textLines.push_back(u"  User=" + TString(user));
    textLines.push_back(u"  Endpoint=" + endpointText);
    textLines.push_back(u"  Kind=" + kindText);
    json.Begin("info", false);
    json.Member("id", JsonString(id));
    json.Member("localdatetime", JsonString(local));
    json.Member("utcdatetime", JsonString(utc));
    if (!database.empty()) json.Member("database", JsonString(database));
    if (!user.empty()) json.Member("user", JsonString(user));
    json.Member("endpoint", JsonString(endpointText));
    json.Member("kind", JsonString(kindText));
    json.End();

    TStringList headers;
    if (context) {
        // User agent and client address enter the connection section only as hashes.
        const TString agentHash = StrHashText(Utf8ToStr(context->RequestHeader("user-agent")));
        const TString ipHash = StrHashText(context->ClientAddress());
        const TString host = context->UriHost();
        const int port = context->UriPort();
        textLines.push_back(u"[Connection]");
        textLines.push_back(u"  ClientUserAgentHash=" + agentHash);
        textLines.push_back(u"  ClientIpHash=" + ipHash);
        textLines.push_back(u"  ServerHost=" + host);
        textLines.push_back(u"  ServerPort=" + IntToStr(port));
        json.Begin("connection", false);
        json.Member("clientuseragenthash", JsonString(agentHash));
        json.Member("clientiphash", JsonString(ipHash));
        json.Member("serverhost", JsonString(host));
        // The port is a JSON number, so it goes in without quotes.
        json.Member("serverport", std::to_string(port));
        json.End();

        // This section exists in the JSON form only; the text form has no lines for it.
        json.Begin("request", false);
        json.Member("url", JsonString(Utf8ToStr(LogHeadText(context->RequestUrl()))));
        json.Member("method", JsonString(context->Method()));
        json.End();

        const TString csrf = LogSettings().CsrfHeaderName();
        for (const auto& [name, value] : context->RequestHeaders()) {
            // Line breaks are removed from name and value, so a header fills exactly one line of
            // the text form and cannot look like a further one. The mask is decided on the cleaned
            // name.
            const TString headerName = StrRemoveLineBreaks(Utf8ToStr(name));
            headers.push_back(headerName + u"=" +
                              (LogIsMaskedHeader(headerName, csrf) ? TString(kReplacedInLog)
                                                                   : StrRemoveLineBreaks(Utf8ToStr(value))));
        }
        textLines.push_back(u"[RequestHeader]");
        json.Begin("requestheader", true);
        for (const TString& header : headers) {
            textLines.push_back(u"  " + header);
            json.Element(JsonString(header));
        }
        json.End();
    }

    if (HasLines(text)) AddLines("[RequestContent]", "requestcontent", LogHeadLines(*text), textLines, json);

    if (context) {
        // Read at the time of the call, so the context must already hold the status that the entry
        // is to show.
        const int code = context->StatusCode();
        const TString reason = Utf8ToStr(context->StatusReason());
        textLines.push_back(u"[ReponseStatus]");
        textLines.push_back(u"  Code=" + IntToStr(code));
        textLines.push_back(u"  Reason=" + reason);
        json.Begin("responsestatus", false);
        json.Member("code", std::to_string(code));
        json.Member("reason", JsonString(reason));
        json.End();
    }

    if (HasLines(input)) AddLines("[Input]", "input", LogHeadLines(*input), textLines, json);
    // The client gets its session Uid in the answer; the log keeps only the mask.
    if (HasLines(output)) AddLines("[Output]", "output", LogHeadLines(*output), textLines, json);
    // The statistic is written whole, without going through LogHeadLines.
    if (HasLines(statistic)) AddLines("[Statistic]", "statistic", *statistic, textLines, json);
    json.Finish();
}

}  // namespace molvex

#include "api/registry/RequestBodyLines.h"

#include <cstring>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The end of the line that begins at start: its first CR or LF, or the end of the body. Two
// searches of the C library, which read many bytes a step, beat one loop that tests each byte twice.
size_t LineEnd(std::string_view body, size_t start) {
    const char* const text = body.data() + start;
    const size_t rest = body.size() - start;
    const auto* lf = static_cast<const char*>(std::memchr(text, '\n', rest));
    const size_t limit = lf ? static_cast<size_t>(lf - text) : rest;
    const auto* cr = static_cast<const char*>(std::memchr(text, '\r', limit));
    return start + (cr ? static_cast<size_t>(cr - text) : limit);
}

// Utf8ToStr, with a shortcut for a line of ASCII bytes alone, as most lines are.
TString LineText(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    if (any >= 0x80) return Utf8ToStr(bytes);
    TString text(bytes.size(), u'\0');
    for (size_t index = 0; index < bytes.size(); ++index) text[index] = static_cast<char16_t>(bytes[index]);
    return text;
}

}  // namespace

std::string_view TRequestBodyLines::WithoutBom(std::string_view body) {
    if (body.starts_with(kBom)) body.remove_prefix(kBom.size());
    return body;
}

bool TRequestBodyLines::NextLine(std::string_view body, size_t& position, std::string_view& line) {
    if (position >= body.size()) return false;
    const size_t end = LineEnd(body, position);
    line = body.substr(position, end - position);
    if (end == body.size())
        position = end;
    else
        position = end + (body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n' ? 2 : 1);
    return true;
}

TRequestBodyLines::TRequestBodyLines(std::string_view body) : FBody(WithoutBom(body)) {
    std::string_view line;
    for (size_t position = 0; NextLine(FBody, position, line);) FStarts.push_back(position);
}

std::string_view TRequestBodyLines::FirstLine(std::string_view body) {
    body = WithoutBom(body);
    return body.substr(0, LineEnd(body, 0));
}

std::string_view TRequestBodyLines::Bytes(size_t index) const {
    const size_t start = FStarts[index];
    // The next line begins behind this one's line break, which is CR LF, LF or CR.
    size_t end = FStarts[index + 1];
    if (end > start && FBody[end - 1] == '\n') --end;
    if (end > start && FBody[end - 1] == '\r') --end;
    return FBody.substr(start, end - start);
}

TString TRequestBodyLines::operator[](size_t index) const { return LineText(Bytes(index)); }

}  // namespace molvex

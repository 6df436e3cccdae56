/*
 * Builds a binary answer by appending to the string FBytes and reads one back through
 * FReadPosition, a cursor separate from the writing end. Strings go out as an int32 byte count
 * followed by UTF-8. The record count is not known when its part begins, so InitRecords leaves a
 * placeholder that WriteRecords fills in later. The readers take plain little-endian values and
 * ignore FJavaScript, so they fit only streams written with the flag off.
 */
#include "command/HttpCommandStream.h"

#include <bit>
#include <cstring>

#include "foundation/UtilString.h"

namespace molvex {

static_assert(std::endian::native == std::endian::little, "the stream format is little-endian");

template <typename T>
void THttpCommandStream::WriteLittle(T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    FBytes.append(bytes, sizeof(T));
}

template <typename T>
bool THttpCommandStream::ReadLittle(T& value) {
    // FReadPosition never passes the end, so the subtraction cannot wrap. On false neither the
    // value nor the position changes.
    if (FBytes.size() - FReadPosition < sizeof(T)) return false;
    std::memcpy(&value, FBytes.data() + FReadPosition, sizeof(T));
    FReadPosition += sizeof(T);
    return true;
}

void THttpCommandStream::WriteUtf8(std::string_view text) {
    WriteLittle<int32_t>(static_cast<int32_t>(text.size()));
    FBytes.append(text);
}

// ASCII text has one byte per UTF-16 unit, so its length is known beforehand and the units are
// narrowed in place; a single unit from 0x80 up sends the whole text through StrToUtf8.
void THttpCommandStream::WriteString(TStringView text) {
    bool ascii = true;
    for (char16_t c : text)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        WriteUtf8(StrToUtf8(text));
        return;
    }
    WriteLittle<int32_t>(static_cast<int32_t>(text.size()));
    const size_t start = FBytes.size();
    FBytes.resize(start + text.size());
    for (size_t i = 0; i < text.size(); ++i) FBytes[start + i] = static_cast<char>(text[i]);
}

void THttpCommandStream::WriteInteger(int32_t value) { WriteLittle(value); }

void THttpCommandStream::WriteInt64(int64_t value) {
    // A double is exact for all whole numbers only up to 2^53; larger ones may be rounded.
    if (FJavaScript)
        WriteDouble(static_cast<double>(value));
    else
        WriteLittle(value);
}

void THttpCommandStream::WriteDouble(double value) {
    if (FJavaScript) {
        WriteLittle(__builtin_bswap64(std::bit_cast<uint64_t>(value)));
    } else {
        WriteLittle(value);
    }
}

void THttpCommandStream::WriteBoolean(bool value) { FBytes.push_back(value ? 1 : 0); }

void THttpCommandStream::WriteFields(int32_t fields) {
    WriteUtf8("Fields");
    WriteInteger(fields);
}

void THttpCommandStream::WriteField(TStringView name, TFieldKind kind) {
    WriteString(name);
    WriteString(FieldKindText(kind));
}

void THttpCommandStream::InitRecords() {
    WriteUtf8("Records");
    // Kept as an offset, because FBytes may move its memory as it grows.
    FPosition = static_cast<int64_t>(FBytes.size());
    WriteInteger(0);
}

void THttpCommandStream::WriteRecords(int32_t records) {
    // Without InitRecords since the last Clear there is no placeholder to fill.
    if (FPosition < 0) return;
    std::memcpy(FBytes.data() + FPosition, &records, sizeof records);
}

void THttpCommandStream::AddPart(TStringView part, const THttpCommandStrings& lines) {
    WriteString(part);
    WriteInteger(static_cast<int32_t>(lines.Count()));
    for (const TString& line : lines.Lines()) WriteString(line);
}

void THttpCommandStream::AddEnd() { WriteUtf8("End"); }

bool THttpCommandStream::ReadString(TString& text) {
    int32_t length;
    if (!ReadLittle(length)) return false;
    // The length comes from the stream, so a negative or too large one is refused before it is
    // used as a size.
    if (length < 0 || FBytes.size() - FReadPosition < static_cast<size_t>(length)) return false;
    text = Utf8ToStr(std::string_view(FBytes).substr(FReadPosition, static_cast<size_t>(length)));
    FReadPosition += static_cast<size_t>(length);
    return true;
}

bool THttpCommandStream::ReadInteger(int32_t& value) { return ReadLittle(value); }
bool THttpCommandStream::ReadInt64(int64_t& value) { return ReadLittle(value); }
bool THttpCommandStream::ReadDouble(double& value) { return ReadLittle(value); }

bool THttpCommandStream::ReadBoolean(bool& value) {
    uint8_t b;
    if (!ReadLittle(b)) return false;
    value = b != 0;
    return true;
}

}  // namespace molvex

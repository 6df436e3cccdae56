#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeCommand.h"
#include "foundation/TypeString.h"

namespace molvex {

// The binary answer: length-prefixed UTF-8 strings and little-endian numbers written straight
// into one growing block, in parts (fields, records, output, statistic) closed by an end mark.
// With the JavaScript flag, Doubles and Int64s go out as big-endian IEEE doubles.
class THttpCommandStream {
public:
    bool JavaScript() const { return FJavaScript; }
    void SetJavaScript(bool javaScript) { FJavaScript = javaScript; }

    const std::string& Bytes() const { return FBytes; }
    size_t Size() const { return FBytes.size(); }
    // Drops everything written, its memory too.
    void Clear() {
        std::string().swap(FBytes);
        FPosition = -1;
        FReadPosition = 0;
    }

    void WriteString(TStringView text);
    void WriteUtf8(std::string_view text);
    void WriteInteger(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    void WriteBoolean(bool value);
    void WriteFields(int32_t fields);
    void WriteField(TStringView name, TFieldKind kind);
    void InitRecords();
    void WriteRecords(int32_t records);
    void AddPart(TStringView part, const THttpCommandStrings& lines);
    void AddEnd();

    // Reading back a cfStream answer, from the start.
    void Rewind() { FReadPosition = 0; }
    // False when the stream ends before the value.
    bool ReadString(TString& text);
    bool ReadInteger(int32_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadDouble(double& value);
    bool ReadBoolean(bool& value);

private:
    template <typename T>
    void WriteLittle(T value);
    template <typename T>
    bool ReadLittle(T& value);

    std::string FBytes;
    bool FJavaScript = false;
    int64_t FPosition = -1;
    size_t FReadPosition = 0;
};

}  // namespace molvex

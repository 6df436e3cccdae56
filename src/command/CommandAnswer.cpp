/*
 * Turns a command's fields and records into answer bytes while the command runs, in the format
 * picked from the Accept header. WriteFields announces the count, WriteField names each field, and
 * the value writers then follow field by field, record after record. The stream formats pass
 * everything to FStream; the JSON formats keep the fields in lists and build the record text in
 * FRecords, with FFieldIndex marking the next value's place. Field entries and values are measured
 * against the server's limit through Written, and once it is passed FAnswerTooLarge turns further
 * writes away.
 */
#include "command/CommandAnswer.h"

#include <charconv>
#include <cmath>

#include "foundation/UtilJson.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using F = THttpCommandFormat;

void AppendInt(std::string& out, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room; to_chars writes no terminator, hence the end pointer.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

}  // namespace

TCommandAnswer::TCommandAnswer(THttpServerContext* context) : THttpCommand(context) {
    if (!context) return;
    const TString accept = Utf8ToStr(context->RequestHeader("accept"));
    if (accept.empty()) return;
    static constexpr std::pair<const char16_t*, F> kMediaTypes[] = {
        {u"*/*", F::cfJson},
        {u"application/json", F::cfJson},
        {u"application/formatted+json", F::cfFormattedJson},
        {u"application/field+json", F::cfFieldsJson},
        {u"application/field-formatted+json", F::cfFieldsFormattedJson},
        {u"application/octet-stream", F::cfStream},
        {u"application/javascript+octet-stream", F::cfJavaScriptStream},
    };
    // The whole header is compared as a prefix of each media type; the last match wins.
    F format = F::cfJson;
    for (const auto& [mediaType, f] : kMediaTypes)
        if (StrStarts(accept, mediaType)) format = f;
    FAcceptFormat = format;
    SetFormat(format);
}

// The declared FFields stay, since they belong to the command and not to one answer.
void TCommandAnswer::RenewAnswer() {
    FStream.Clear();
    SetFormat(FAcceptFormat);
    FAnswerTooLarge = false;
    FAnswerTooLargeBytes = 0;
    FFieldBytes = 0;
    FFieldCount = 0;
    FFieldIndex = -1;
    FFieldNames.clear();
    FFieldKinds.clear();
    FFieldIsString.clear();
    FRecordIndex = 0;
    FRecords.clear();
}

// What is already written is not converted, and AnswerBytes measures only the buffer of the
// current format, so the format has to be settled before the first write.
void TCommandAnswer::SetFormat(THttpCommandFormat format) {
    FFormat = format;
    FStream.SetJavaScript(format == F::cfJavaScriptStream);
}

bool TCommandAnswer::IsStreamFormat() const { return FFormat == F::cfStream || FFormat == F::cfJavaScriptStream; }
bool TCommandAnswer::IsFieldsFormat() const {
    return FFormat == F::cfFieldsJson || FFormat == F::cfFieldsFormattedJson;
}
bool TCommandAnswer::Formatted() const { return FFormat == F::cfFormattedJson || FFormat == F::cfFieldsFormattedJson; }

// ---- Fields and records --------------------------------------------------------------------

void TCommandAnswer::WriteFieldsPart() {
    // The count goes first: in the JSON formats WriteFields empties the lists that WriteField
    // fills.
    WriteFields(static_cast<int>(FFields.Count()));
    for (size_t i = 0; i < FFields.Count(); ++i) WriteField(FFields[i].Name(), FFields[i].Kind());
}

void TCommandAnswer::WriteFields(int fields) {
    if (FAnswerTooLarge) return;
    if (IsStreamFormat()) {
        FStream.WriteFields(fields);
        Written();
        return;
    }
    FFieldCount = fields;
    FFieldIndex = 0;
    FRecordIndex = 0;
    FFieldNames.clear();
    FFieldKinds.clear();
    FFieldIsString.clear();
    FFieldBytes = 0;
    FRecords.clear();
}

void TCommandAnswer::WriteField(TStringView fieldName, TFieldKind fieldKind) {
    if (FAnswerTooLarge) return;
    if (IsStreamFormat()) {
        FStream.WriteField(fieldName, fieldKind);
        Written();
        return;
    }
    FFieldNames.emplace_back(fieldName);
    FFieldKinds.push_back(FieldKindText(fieldKind));
    // Kept by position, because the field's kind and not the writer called decides whether
    // WriteString quotes its text.
    FFieldIsString.push_back(fieldKind == TFieldKind::fkString);
    // {"name":"...","type":"..."}, and a comma.
    FFieldBytes += static_cast<int64_t>(fieldName.size() + FFieldKinds.back().size()) + 26;
    Written();
}

void TCommandAnswer::InitRecords() {
    if (!FAnswerTooLarge) FStream.InitRecords();
}

void TCommandAnswer::WriteRecords(int records) {
    if (!FAnswerTooLarge) FStream.WriteRecords(records);
}

bool TCommandAnswer::AnswerGrew() {
    if (FAnswerTooLarge) return false;
    const int64_t bytes = AnswerBytes();
    // The limit starts at -1, so even an empty answer comes here on its first check; if it fits
    // the limit just read, writing goes on. A later call finds the limit set and goes straight to
    // the drop.
    if (FMaxAnswerBytes < 0) {
        FMaxAnswerBytes = CommandHost().ServerFacts().DataServiceMaxAnswerBytes;
        if (bytes <= FMaxAnswerBytes) return true;
    }
    FAnswerTooLarge = true;
    FAnswerTooLargeBytes = bytes;
    // The memory goes at once, not when the command ends.
    std::string().swap(FRecords);
    FFieldNames.clear();
    FFieldKinds.clear();
    FFieldIsString.clear();
    FFieldBytes = 0;
    FFieldCount = 0;
    FFieldIndex = -1;
    FStream.Clear();
    return false;
}

void TCommandAnswer::EndRecords(int32_t records) {
    if (FAnswerTooLarge) return;
    WriteRecords(records);
    FStatistic.Value(u"Records", records);
    FOutput.Ok();
}

void TCommandAnswer::RecordLine(int indent, std::string_view text) {
    if (Formatted()) {
        FRecords += "\r\n";
        FRecords.append(static_cast<size_t>(indent), ' ');
    }
    FRecords += text;
}

template <typename F>
bool TCommandAnswer::WriteJsonValue(F appendText) {
    // Without announced fields a value has no place: it is ignored, yet reported as written.
    if (FFieldIndex < 0 || FFieldIndex >= FFieldCount) return true;
    const bool last = FFieldIndex == FFieldCount - 1;
    if (FFieldIndex == 0) RecordLine(6, "[");
    const size_t index = static_cast<size_t>(FFieldIndex);
    const bool quoted = index < FFieldIsString.size() && FFieldIsString[index];
    // Two integer fields A and B with 1 and 2 give [1,2], in compact JSON, and
    // [{"field":"A","value":1},{"field":"B","value":2}], in the fields form. Values are placed by
    // order alone, so a skipped one shifts all that follow.
    if (IsFieldsFormat()) {
        const bool fmt = Formatted();
        RecordLine(8, "{");
        RecordLine(10, fmt ? "\"field\": " : "\"field\":");
        JsonAppendString(FRecords, index < FFieldNames.size() ? TStringView(FFieldNames[index]) : TStringView());
        FRecords += ',';
        RecordLine(10, fmt ? "\"value\": " : "\"value\":");
        appendText(quoted);
        RecordLine(8, last ? "}" : "},");
    } else {
        // Only the line break and indentation, so that the value itself follows on the same line;
        // compact JSON gets nothing here.
        RecordLine(8, "");
        appendText(quoted);
        if (!last) FRecords += ',';
    }
    if (last) {
        // Every record ends with a comma, as it is not known here whether another follows;
        // JsonAnswer removes the last one.
        RecordLine(6, "],");
        FFieldIndex = 0;
        ++FRecordIndex;
    } else {
        ++FFieldIndex;
    }
    // Checked after the index has moved on: a drop sets FFieldIndex to -1, which a later step
    // would overwrite.
    return Written();
}

bool TCommandAnswer::WriteBoolean(bool value) {
    // Written alone would not refuse here: after a drop the buffers are empty and measure as
    // within the limit again.
    if (FAnswerTooLarge) return false;
    if (IsStreamFormat()) {
        FStream.WriteBoolean(value);
        return Written();
    }
    return WriteJsonValue([&](bool) { FRecords += value ? "true" : "false"; });
}

bool TCommandAnswer::WriteInteger(int32_t value) {
    if (FAnswerTooLarge) return false;
    if (IsStreamFormat()) {
        FStream.WriteInteger(value);
        return Written();
    }
    return WriteJsonValue([&](bool) { AppendInt(FRecords, value); });
}

bool TCommandAnswer::WriteInt64(int64_t value) {
    if (FAnswerTooLarge) return false;
    if (IsStreamFormat()) {
        FStream.WriteInt64(value);
        return Written();
    }
    return WriteJsonValue([&](bool) { AppendInt(FRecords, value); });
}

bool TCommandAnswer::WriteDouble(double value) {
    if (FAnswerTooLarge) return false;
    if (IsStreamFormat()) {
        FStream.WriteDouble(value);
        return Written();
    }
    // A value that is not a finite number has no JSON number form.
    return WriteJsonValue([&](bool) { FRecords += std::isfinite(value) ? FloatToUtf8(value) : "null"; });
}

bool TCommandAnswer::WriteString(TStringView value) {
    if (FAnswerTooLarge) return false;
    if (IsStreamFormat()) {
        FStream.WriteString(value);
        return Written();
    }
    return WriteJsonValue([&](bool quoted) {
        // For a field of another kind the text goes in as it stands, so the caller must pass valid
        // JSON, such as a number already in text form.
        if (quoted)
            JsonAppendString(FRecords, value);
        else
            FRecords += StrToUtf8(value);
    });
}

}  // namespace molvex

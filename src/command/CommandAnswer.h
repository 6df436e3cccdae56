#pragma once

#include <cstdint>
#include <string>

#include "command/HttpCommand.h"
#include "command/HttpCommandField.h"
#include "command/HttpCommandStream.h"

namespace molvex {

// A command's answer as the operations that answer with fields and records see it: the writer of
// fields and records in the answer format, and everything of the request but its parameters (the
// answer lines, the statistic, the caller). An operation that takes this instead of the whole
// command cannot read the request's lines; the command binds them into options first.
class TCommandAnswer : public THttpCommand {
public:
    // The answer format is the one the request's Accept header asks for, JSON without it.
    explicit TCommandAnswer(THttpServerContext* context);

    THttpCommandFieldList& Fields() { return FFields; }
    THttpCommandStream& Stream() { return FStream; }
    THttpCommandFormat Format() const { return FFormat; }
    void SetFormat(THttpCommandFormat format);

    // Fields and records, in the answer format. The answer may grow to the server's
    // DataServiceMaxAnswerBytes: the value that takes it past that drops what was written, and the
    // command answers "Answer too large." with Bytes and MaxBytes whatever its run answers then.
    // From there on every write is refused (false), and a producer of many records checks
    // AnswerTooLarge to end its work there too.
    void WriteFieldsPart();
    void WriteFields(int fields);
    void WriteField(TStringView fieldName, TFieldKind fieldKind);
    void InitRecords();
    void WriteRecords(int records);
    // Closes an answer of records: their count, the statistic line "Records" and "OK".
    void EndRecords(int32_t records);
    bool WriteBoolean(bool value);
    bool WriteInteger(int32_t value);
    bool WriteInt64(int64_t value);
    bool WriteDouble(double value);
    bool WriteString(TStringView value);
    bool AnswerTooLarge() const { return FAnswerTooLarge; }

protected:
    // Nothing written, the format the request asked for; the answer limit once read stays, so
    // the calls of one replay share their run's.
    void RenewAnswer();
    bool IsStreamFormat() const;
    bool IsFieldsFormat() const;
    bool Formatted() const;
    // The bytes of fields and records written so far, in the answer format.
    int64_t AnswerBytes() const {
        return IsStreamFormat() ? static_cast<int64_t>(FStream.Size())
                                : FFieldBytes + static_cast<int64_t>(FRecords.size());
    }

    THttpCommandFieldList FFields;
    THttpCommandStream FStream;
    THttpCommandFormat FFormat = THttpCommandFormat::cfJson;
    // The format the request's Accept header asks for, which a renewed command answers in again.
    THttpCommandFormat FAcceptFormat = THttpCommandFormat::cfJson;
    // The limit until it is read: every answer passes it, and the first write reads the real one.
    int64_t FMaxAnswerBytes = -1;
    bool FAnswerTooLarge = false;
    int64_t FAnswerTooLargeBytes = 0;
    // The JSON fields, as they will stand in the answer.
    int64_t FFieldBytes = 0;
    TStringList FFieldNames;
    TStringList FFieldKinds;
    // The JSON records, built as final answer text in one buffer.
    std::string FRecords;

private:
    // After each write: within the limit is one comparison; the first time past it reads the
    // limit, and past that the answer is dropped.
    bool Written() { return AnswerBytes() <= FMaxAnswerBytes || AnswerGrew(); }
    bool AnswerGrew();
    // One JSON record value: appendText appends the value's text to the record buffer.
    template <typename F>
    bool WriteJsonValue(F appendText);
    void RecordLine(int indent, std::string_view text);

    int FFieldCount = 0;
    int FFieldIndex = -1;
    std::vector<bool> FFieldIsString;
    int FRecordIndex = 0;
};

}  // namespace molvex

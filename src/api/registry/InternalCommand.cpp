#include "api/registry/InternalCommand.h"

#include <algorithm>
#include <functional>

#include "api/registry/DeclaredCommand.h"
#include "api/registry/InternalCallDepth.h"
#include "api/registry/UtilRequestLines.h"
#include "api/registry/UtilRpcRequest.h"

namespace molvex {

namespace {

using FT = TInternalFieldType;

TInternalFieldType FieldTypeOfText(TStringView text) {
    if (text == u"Boolean") return FT::ftBoolean;
    if (text == u"Double") return FT::ftDouble;
    if (text == u"Int64") return FT::ftInt64;
    if (text == u"Integer") return FT::ftInteger;
    if (text == u"String") return FT::ftString;
    return FT::ftNone;
}

// The fewest bytes a value of the type takes in the stream (a string has at least its length).
size_t ValueWidth(TInternalFieldType type) {
    switch (type) {
        case FT::ftBoolean:
            return 1;
        case FT::ftInteger:
        case FT::ftString:
            return 4;
        case FT::ftDouble:
        case FT::ftInt64:
            return 8;
        case FT::ftNone:
            break;
    }
    return 0;
}

// Asked for the bytes of each part of an answer before it is kept; false refuses the answer.
using TReserve = std::function<bool(size_t bytes)>;

size_t LineBytes(const TString& line) { return sizeof(TString) + line.size() * sizeof(char16_t); }

size_t LinesBytes(const THttpCommandStrings& lines) {
    size_t bytes = 0;
    for (const TString& line : lines.Lines()) bytes += LineBytes(line);
    return bytes;
}

// A count of items that take at least itemWidth bytes each. A count that the whole stream could
// not hold is impossible; so the readers below never loop or allocate beyond the stream's size,
// even for records that take no bytes at all.
bool ReadCount(THttpCommandStream& stream, size_t itemWidth, int32_t& count) {
    if (!stream.ReadInteger(count) || count < 0) return false;
    return static_cast<size_t>(count) <= stream.Size() / std::max<size_t>(itemWidth, 1);
}

// False, with refused set, when the reserve refuses a line.
bool ReadLines(THttpCommandStream& stream, THttpCommandStrings& lines, const TReserve& reserve, bool& refused) {
    int32_t count = 0;
    if (!ReadCount(stream, 4, count)) return false;
    TString line;
    for (int32_t i = 0; i < count; ++i) {
        if (!stream.ReadString(line)) return false;
        if (!reserve(LineBytes(line))) {
            refused = true;
            return false;
        }
        lines.Add(std::move(line));
    }
    return true;
}

// A fields part starts a new field list: the records read before it belong to the old one.
bool ReadFields(THttpCommandStream& stream, TInternalCommandTable& table, const TReserve& reserve, bool& refused) {
    table.Clear();
    int32_t count = 0;
    if (!ReadCount(stream, 8, count)) return false;
    TString name, kind;
    for (int32_t i = 0; i < count; ++i) {
        if (!stream.ReadString(name) || !stream.ReadString(kind)) return false;
        // The table keeps a name-sorted copy of the fields besides.
        if (!reserve(2 * (sizeof(TInternalField) + name.size() * sizeof(char16_t)))) {
            refused = true;
            return false;
        }
        table.AddField({i, std::move(name), FieldTypeOfText(kind)});
    }
    return true;
}

bool ReadValue(THttpCommandStream& stream, TInternalFieldType type, TInternalValue& value) {
    switch (type) {
        case FT::ftBoolean: {
            bool b = false;
            if (!stream.ReadBoolean(b)) return false;
            value = b;
            return true;
        }
        case FT::ftDouble: {
            double d = 0;
            if (!stream.ReadDouble(d)) return false;
            value = d;
            return true;
        }
        case FT::ftInt64: {
            int64_t i = 0;
            if (!stream.ReadInt64(i)) return false;
            value = i;
            return true;
        }
        case FT::ftInteger: {
            int32_t i = 0;
            if (!stream.ReadInteger(i)) return false;
            value = i;
            return true;
        }
        case FT::ftString: {
            TString s;
            if (!stream.ReadString(s)) return false;
            value = std::move(s);
            return true;
        }
        case FT::ftNone:
            break;
    }
    return true;
}

// The records' size without their texts is known from the count before any is made; each
// record's texts are asked for once they are read.
bool ReadRecords(THttpCommandStream& stream, TInternalCommandTable& table, const TReserve& reserve, bool& refused) {
    const TInternalFieldArray& fields = table.Fields();
    size_t recordWidth = 0;
    for (const TInternalField& field : fields) recordWidth += ValueWidth(field.FieldType);
    int32_t count = 0;
    if (!ReadCount(stream, recordWidth, count)) return false;
    if (!reserve(static_cast<size_t>(count) * (sizeof(TInternalRecord) + fields.size() * sizeof(TInternalValue)))) {
        refused = true;
        return false;
    }
    for (int32_t r = 0; r < count; ++r) {
        TInternalRecord record(fields.size());
        size_t texts = 0;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (!ReadValue(stream, fields[f].FieldType, record[f])) return false;
            if (const TString* text = std::get_if<TString>(&record[f])) texts += text->size() * sizeof(char16_t);
        }
        if (texts > 0 && !reserve(texts)) {
            refused = true;
            return false;
        }
        table.AddRecord(std::move(record));
    }
    return true;
}

}  // namespace

void TInternalCommand::Clear() {
    FInput.Clear();
    ClearResult();
}

void TInternalCommand::ClearResult() {
    FOutput.Clear();
    FStatistic.Clear();
    FTable.Clear();
    ReleaseAnswer();
}

void TInternalCommand::RefuseAnswer() {
    ClearResult();
    FOutput.Error(u"Memory limit exceeded.");
}

bool TInternalCommand::TakeLines(const THttpCommandStrings& output, const THttpCommandStrings& statistic) {
    if (!ReserveAnswer(LinesBytes(output) + LinesBytes(statistic))) return false;
    FOutput = output;
    FStatistic = statistic;
    return true;
}

bool TInternalCommand::Success() {
    if (FOutput.Empty()) {
        FOutput.Add(u"Output is empty.");
        return false;
    }
    return FOutput[0] == u"OK";
}

namespace {

// What a kept command may hold on to between calls; a larger answer or request is freed with its
// command.
constexpr size_t kMaxKeptAnswerBytes = 1 << 16;
constexpr size_t kMaxKeptLines = 256;

}  // namespace

bool TInternalCommand::ExecuteCommand(const THttpCommandStrings& lines, std::unique_ptr<TDataCommand>& command) {
    THttpServerContext* context = FDataCommand ? FDataCommand->Context() : nullptr;
    if (command && !lines.Empty() && command->Context() == context && lines[0] == FKeptName) {
        command->Renew();
        ExecuteRpcCommandObject(*command, nullptr, lines, TString(), TJsonVariant(TString()), FCategory);
        return true;
    }
    return ExecuteRpcCommand(context, nullptr, lines, TString(), TJsonVariant(TString()), FCategory, command);
}

bool TInternalCommand::Run() {
    // A Uid line of the input is used instead of the caller's session: the Uid parameter is unique,
    // so a second line would fail the call.
    THttpCommandStrings lines;
    AssignLinesAsText(lines, FInput);
    if (lines.IndexOfName(u"Uid") < 0) lines.Add(u"Uid=" + (FDataCommand ? FDataCommand->Uid() : TString()));

    TInternalCallDepth depth;
    if (!depth.Allowed()) {
        ClearResult();
        TInternalCallDepth::WriteError(FOutput);
        return false;
    }
    // Taken out while it runs: a call made inside this one finds none to renew.
    std::unique_ptr<TDataCommand> command = std::move(FKept);
    const TString name = lines.Empty() ? TString() : lines[0];
    if (!ExecuteCommand(lines, command) || !command) return false;
    struct TKeep {
        TInternalCommand& Owner;
        std::unique_ptr<TDataCommand>& Command;
        const TString& Name;
        ~TKeep() {
            // Only a declared command is renewed; it holds no session between calls, and no large
            // answer.
            if (!dynamic_cast<TDeclaredCommand*>(Command.get()) || Command->Stream().Size() > kMaxKeptAnswerBytes ||
                Command->Input().Count() + Command->Text().Count() > kMaxKeptLines)
                return;
            Command->ClearSession();
            Owner.FKept = std::move(Command);
            Owner.FKeptName = Name;
        }
    } keep{*this, command, name};
    ClearResult();
    // Only the internal categories make the command answer in the plain stream format; otherwise
    // its lines are taken as they are and there are no records.
    bool read = true;
    if (command->Format() == THttpCommandFormat::cfStream) {
        read = ReadStream(command->Stream());
    } else if (!TakeLines(command->Output(), command->Statistic())) {
        RefuseAnswer();
        return false;
    }
    return read && command->Success();
}

bool TInternalCommand::ReadStream(THttpCommandStream& stream) {
    stream.Rewind();
    const TReserve reserve = [this](size_t bytes) { return ReserveAnswer(bytes); };
    bool refused = false;
    TString part;
    bool ok = true;
    while (ok) {
        if (!stream.ReadString(part)) {
            part.clear();
            ok = false;
        } else if (part == u"End") {
            return true;
        } else if (part == u"Output") {
            ok = ReadLines(stream, FOutput, reserve, refused);
        } else if (part == u"Statistic") {
            ok = ReadLines(stream, FStatistic, reserve, refused);
        } else if (part == u"Fields") {
            ok = ReadFields(stream, FTable, reserve, refused);
        } else if (part == u"Records") {
            ok = ReadRecords(stream, FTable, reserve, refused);
        }
    }
    if (refused) {
        RefuseAnswer();
        return false;
    }
    // What the command wrote cannot be told apart from what the broken stream suggests.
    FOutput.Clear();
    FOutput.Error(u"Invalid result stream.");
    if (!part.empty()) FOutput.Value(u"Part", part);
    return false;
}

}  // namespace molvex

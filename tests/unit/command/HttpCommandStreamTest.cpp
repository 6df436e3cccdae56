/*
 * Pins the byte layout of the command stream and the reads that take it back. The first tests
 * drive bare streams: they compare hex dumps of what was written, or read values back in the order
 * of writing, because the bytes hold no type marks. The later ones run a small command that
 * answers with two fields and a chosen number of records, then walk or search its stream part by
 * part. A read out of step would take a length or count from the wrong place, so the order of the
 * checks matters.
 */
#include <gtest/gtest.h>

#include "command/DataCommand.h"
#include "command/HttpCommandStream.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

// Taking the bytes as unsigned char keeps b >> 4 within 0 to 15; a signed 0xF0 would index before
// the table. 0xF0 becomes F and 0, and a blank goes ahead of every byte but the first.
std::string Hex(std::string_view bytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

TEST(HttpCommandStream, NumberEncodingsOfBothFormats) {
    THttpCommandStream plain, script;
    script.SetJavaScript(true);
    plain.WriteDouble(1.0);
    script.WriteDouble(1.0);
    EXPECT_EQ(Hex(plain.Bytes()), "00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(Hex(script.Bytes()), "3F F0 00 00 00 00 00 00");

    THttpCommandStream plain64, script64;
    script64.SetJavaScript(true);
    plain64.WriteInt64(3);
    script64.WriteInt64(3);
    EXPECT_EQ(Hex(plain64.Bytes()), "03 00 00 00 00 00 00 00");
    // In script mode a 64-bit integer goes out as a big-endian double: 3 is 1.5 * 2, so the
    // exponent field is 1023 + 1 = 0x400 and the top fraction bit gives the 8 in 40 08.
    EXPECT_EQ(Hex(script64.Bytes()), "40 08 00 00 00 00 00 00");

    THttpCommandStream integer;
    integer.SetJavaScript(true);
    integer.WriteInteger(3);
    integer.WriteBoolean(true);
    integer.WriteBoolean(false);
    // The mode leaves 32-bit integers little-endian, and a boolean takes one byte.
    EXPECT_EQ(Hex(integer.Bytes()), "03 00 00 00 01 00");
}

TEST(HttpCommandStream, StringsAreLengthPrefixedUtf8) {
    THttpCommandStream stream;
    stream.WriteString(u"");
    stream.WriteString(u"\u00E9\U0001F600");  // 2 + 4 UTF-8 bytes, 3 UTF-16 units
    EXPECT_EQ(Hex(stream.Bytes()), "00 00 00 00 06 00 00 00 C3 A9 F0 9F 98 80");
    TString a, b;
    ASSERT_TRUE(stream.ReadString(a));
    ASSERT_TRUE(stream.ReadString(b));
    EXPECT_EQ(a, u"");
    EXPECT_EQ(b, u"\u00E9\U0001F600");
    EXPECT_FALSE(stream.ReadString(a));  // nothing left
}

TEST(HttpCommandStream, ReadsBackWhatItWrote) {
    THttpCommandStream stream;
    stream.WriteInteger(-5);
    stream.WriteInt64(int64_t(1) << 40);
    stream.WriteDouble(0.25);
    stream.WriteBoolean(true);
    int32_t i;
    int64_t l;
    double d;
    bool b;
    ASSERT_TRUE(stream.ReadInteger(i) && stream.ReadInt64(l) && stream.ReadDouble(d) && stream.ReadBoolean(b));
    EXPECT_EQ(i, -5);
    EXPECT_EQ(l, int64_t(1) << 40);
    EXPECT_EQ(d, 0.25);
    EXPECT_TRUE(b);
    EXPECT_FALSE(stream.ReadBoolean(b));
}

class TStreamCommand : public TDataCommand {
public:
    explicit TStreamCommand(int records) : TDataCommand(nullptr), FRecords(records) {
        SetFormat(THttpCommandFormat::cfStream);
        LoadParameters();
        // Virtual calls made here reach this class's own overrides, which the base constructor
        // could not do.
        LoadFields(*this);
    }
    TString Name() const override { return u"Stream Test"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand& command) const override {
        command.AddField(u"Name", TFieldKind::fkString);
        command.AddField(u"Count", TFieldKind::fkInteger);
    }
    void Run() override {
        WriteFieldsPart();
        InitRecords();
        for (int i = 0; i < FRecords; ++i) {
            WriteString(u"ab");
            WriteInteger(7);
        }
        // The count is handed over after the records, yet a reader meets it between the part's
        // name and the first record.
        WriteRecords(FRecords);
        Output().Ok();
    }

private:
    int FRecords;
};

TEST(HttpCommandStream, CommandAnswerParts) {
    TStreamCommand command(1);
    command.Input().Add(u"StreamTest");
    command.Execute();
    THttpCommandStream& s = command.Stream();
    s.Rewind();
    TString text;
    int32_t n;
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"Fields");
    ASSERT_TRUE(s.ReadInteger(n));
    EXPECT_EQ(n, 2);
    for (const char16_t* expected : {u"Name", u"String", u"Count", u"Integer", u"Records"}) {
        ASSERT_TRUE(s.ReadString(text));
        EXPECT_EQ(text, expected);
    }
    ASSERT_TRUE(s.ReadInteger(n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"ab");
    ASSERT_TRUE(s.ReadInteger(n));
    EXPECT_EQ(n, 7);
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"Output");
    ASSERT_TRUE(s.ReadInteger(n));
    ASSERT_EQ(n, 1);
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"OK");
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"Statistic");
    ASSERT_TRUE(s.ReadInteger(n));
    ASSERT_EQ(n, 2);  // Server Milliseconds and Stream Bytes, sorted
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_TRUE(text.starts_with(u"Server Milliseconds="));
    ASSERT_TRUE(s.ReadString(text));
    // The stream's size before the output, statistic and end parts were added.
    // "Fields" 10, count 4, four names and kinds 38, "Records" 11, count 4, "ab" 6, 7 as 4 bytes.
    EXPECT_EQ(text, u"Stream Bytes=77");
    ASSERT_TRUE(s.ReadString(text));
    EXPECT_EQ(text, u"End");
}

TEST(HttpCommandStream, ZeroRecordsStillHaveTheirPart) {
    TStreamCommand command(0);
    command.Input().Add(u"StreamTest");
    command.Execute();
    const std::string& bytes = command.Stream().Bytes();
    // The length must be given, as the literal holds zero bytes that would otherwise end it: 4 + 7
    // for the name, 4 for the zero count and 4 + 6 for the next part's name make 25.
    const std::string records = std::string("\x07\0\0\0Records\0\0\0\0\x06\0\0\0Output", 25);
    EXPECT_NE(bytes.find(records), std::string::npos);
}

}  // namespace
}  // namespace molvex

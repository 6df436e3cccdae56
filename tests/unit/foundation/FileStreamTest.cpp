/*
 * Checks the tagged binary format that TFileWriter puts out and TFileReader takes in, without
 * touching a disk. One in-memory file records the calls it gets and can be told to fail; the other
 * serves a fixed string of bytes. Written() runs a piece of writing code through a fresh writer
 * and returns the finished bytes, which tests compare with literal bytes or feed to a reader. The
 * stream holds tags and values but no names, so reads must follow the order of the writes. A
 * failure in reader or writer stays once it is set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using ::testing::ElementsAre;

// A file in memory that records the calls it gets and fails the ones it is told to.
class TMemoryWritableFile : public TWritableFile {
public:
    // A refused append takes none of the data, so Bytes holds just what was accepted, while Calls
    // also lists the attempts that failed.
    bool Append(std::string_view data, TString& error) override {
        Calls.push_back("append");
        if (FailAppend) {
            error = u"Input/output error";
            return false;
        }
        Bytes.append(data);
        return true;
    }
    // Recorded before the outcome is decided, so a failed sync still has its place in the order of
    // calls that tests compare.
    bool Sync(TString& error) override {
        Calls.push_back("sync");
        if (FailSync) error = u"Input/output error";
        return !FailSync;
    }
    bool Close(TString& error) override {
        Calls.push_back("close");
        if (FailClose) error = u"Input/output error";
        return !FailClose;
    }

    // Public so that a test can switch failures on and off between writes and look at the result
    // while the writer is still open.
    std::string Bytes;
    std::vector<std::string> Calls;
    bool FailAppend = false;
    bool FailSync = false;
    bool FailClose = false;
};

// Serves its bytes once from front to back. The end is not a failure: Read then returns true with
// got at 0, and the reader has to turn that into an error if it still needs bytes.
class TMemoryReadableFile : public TReadableFile {
public:
    explicit TMemoryReadableFile(std::string bytes) : FBytes(std::move(bytes)) {}
    bool Read(char* buffer, size_t size, size_t& got, TString&) override {
        // FPosition grows by got and so cannot pass the size, which keeps the unsigned subtraction
        // from wrapping. With 5 bytes, a position of 4 and room for 2, got is 1.
        got = std::min(size, FBytes.size() - FPosition);
        FBytes.copy(buffer, got, FPosition);
        FPosition += got;
        return true;
    }

private:
    std::string FBytes;
    size_t FPosition = 0;
};

// Takes int so that bytes from 0x80 up can be listed as they are; in a list of char they would be
// a narrowing error where char is signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

std::string Written(const std::function<void(TFileWriter&)>& write) {
    TMemoryWritableFile file;
    // The writer goes on using file in later calls, so file is declared first and outlives it.
    TFileWriter writer(file);
    write(writer);
    // Values may still sit in the writer's buffer until Close passes them on, so Bytes is complete
    // only after this line.
    EXPECT_TRUE(writer.Close());
    return file.Bytes;
}

TEST(FileStreamTest, WriterGivesEachValueItsSmallestTag) {
    using W = TFileWriter&;
    // The two sides of the one-byte length limit: 255 characters still fit tag 6, while 256 need
    // tag 12 with the four-byte length 00 01 00 00.
    const TString a255(255, u'a'), a256(256, u'a');
    struct TCase {
        const char* Label;
        std::function<void(TFileWriter&)> Write;
        std::string Expected;
    };
    // Numbers are little-endian: 40000 is 0x9C40, too large for 16 signed bits, so it becomes tag
    // 4 and 40 9C 00 00. The value picks the tag, not the C++ type, so a 64-bit 5 takes two bytes.
    // Text beyond ASCII takes UTF-8 (tag 20, length in bytes) only if that is shorter than UTF-16
    // (tag 18, length in units): "café" is 5 bytes against 8, "ééé" is 6 against 6 and stays
    // UTF-16.
    const TCase cases[] = {
        {"127", [](W w) { w.WriteInteger(127); }, Bytes({2, 0x7F})},
        {"-128", [](W w) { w.WriteInteger(-128); }, Bytes({2, 0x80})},
        {"128", [](W w) { w.WriteInteger(128); }, Bytes({3, 0x80, 0x00})},
        {"-129", [](W w) { w.WriteInteger(-129); }, Bytes({3, 0x7F, 0xFF})},
        {"32767", [](W w) { w.WriteInteger(32767); }, Bytes({3, 0xFF, 0x7F})},
        {"-32768", [](W w) { w.WriteInteger(-32768); }, Bytes({3, 0x00, 0x80})},
        {"32768", [](W w) { w.WriteInteger(32768); }, Bytes({4, 0x00, 0x80, 0x00, 0x00})},
        {"40000", [](W w) { w.WriteInteger(40000); }, Bytes({4, 0x40, 0x9C, 0x00, 0x00})},
        {"min int32", [](W w) { w.WriteInteger(INT32_MIN); }, Bytes({4, 0x00, 0x00, 0x00, 0x80})},
        {"64-bit 5", [](W w) { w.WriteInteger(int64_t(5)); }, Bytes({2, 5})},
        {"64-bit -2^31", [](W w) { w.WriteInteger(int64_t(INT32_MIN)); }, Bytes({4, 0x00, 0x00, 0x00, 0x80})},
        {"64-bit 2^31", [](W w) { w.WriteInteger(int64_t(1) << 31); },
         Bytes({19, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
        {"64-bit -2^31-1", [](W w) { w.WriteInteger(int64_t(INT32_MIN) - 1); },
         Bytes({19, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"true", [](W w) { w.WriteBoolean(true); }, Bytes({9})},
        {"false", [](W w) { w.WriteBoolean(false); }, Bytes({8})},
        {"double 1", [](W w) { w.WriteDouble(1.0); }, Bytes({21, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"double -2.5", [](W w) { w.WriteDouble(-2.5); }, Bytes({21, 0, 0, 0, 0, 0, 0, 0x04, 0xC0})},
        {"End", [](W w) { w.WriteString(u"End"); }, Bytes({6, 3, 'E', 'n', 'd'})},
        {"empty", [](W w) { w.WriteString(u""); }, Bytes({18, 0, 0, 0, 0})},
        {"255 ASCII", [&](W w) { w.WriteString(a255); }, Bytes({6, 255}) + std::string(255, 'a')},
        {"256 ASCII", [&](W w) { w.WriteString(a256); }, Bytes({12, 0x00, 0x01, 0x00, 0x00}) + std::string(256, 'a')},
        {"café", [](W w) { w.WriteString(u"caf\u00E9"); }, Bytes({20, 5, 0, 0, 0, 'c', 'a', 'f', 0xC3, 0xA9})},
        {"a€b", [](W w) { w.WriteString(u"a\u20ACb"); }, Bytes({20, 5, 0, 0, 0, 'a', 0xE2, 0x82, 0xAC, 'b'})},
        // Four UTF-8 bytes for two units: not shorter than UTF-16.
        {"a€", [](W w) { w.WriteString(u"a\u20AC"); }, Bytes({18, 2, 0, 0, 0, 'a', 0x00, 0xAC, 0x20})},
        {"ééé", [](W w) { w.WriteString(u"\u00E9\u00E9\u00E9"); },
         Bytes({18, 3, 0, 0, 0, 0xE9, 0x00, 0xE9, 0x00, 0xE9, 0x00})},
        {"CJK", [](W w) { w.WriteString(u"\u65E5\u672C"); }, Bytes({18, 2, 0, 0, 0, 0xE5, 0x65, 0x2C, 0x67})},
        {"surrogate pair", [](W w) { w.WriteString(u"\U0001F600"); }, Bytes({18, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE})},
    };
    for (const TCase& c : cases) EXPECT_EQ(Written(c.Write), c.Expected) << c.Label;
}

// Every value the writer can give, read back through buffers of several sizes, so values also
// straddle buffer refills.
TEST(FileStreamTest, ReaderTakesBackWhatTheWriterWrote) {
    // Held as int64_t but cast back to int32_t when written, so that the 32-bit overload of
    // WriteInteger is the one under test.
    const std::vector<int64_t> integers = {0, 127, -128, 128, -129, 32767, -32768, 40000, INT32_MAX, INT32_MIN};
    // -5 goes through the 64-bit overload but is stored in one byte, so ReadInt64 has to widen it
    // again.
    const std::vector<int64_t> int64s = {int64_t(1) << 31, INT64_MIN, INT64_MAX, -5};
    const std::vector<double> doubles = {0.0, -2.5, 1e300, 5e-324};
    // Chosen to reach each string form: ASCII with short and long lengths, UTF-8 where it is
    // shorter and UTF-16 where it is not. The one with a zero character shows that the length, not
    // a terminator, ends a string.
    const std::vector<TString> strings = {u"",
                                          u"End",
                                          TString(256, u'x'),
                                          TString(70000, u'y'),
                                          u"caf\u00E9",
                                          u"\u00E9\u00E9",
                                          u"\u65E5\u672C\u8A9E",
                                          u"\U0001F600 smile",
                                          TString(1, u'\0') + u"nul"};
    const std::string bytes = Written([&](TFileWriter& w) {
        for (int64_t v : integers) w.WriteInteger(static_cast<int32_t>(v));
        for (int64_t v : int64s) w.WriteInteger(v);
        for (double v : doubles) w.WriteDouble(v);
        for (const TString& s : strings) w.WriteString(s);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
    });
    // With a buffer of 1 each multi-byte value is spread over several refills; 7 makes the refills
    // fall at changing places inside values.
    for (size_t bufferSize : {size_t(1), size_t(7), kFileStreamBufferSize}) {
        SCOPED_TRACE(bufferSize);
        TMemoryReadableFile file(bytes);
        TFileReader reader(file, bufferSize);
        for (int64_t expected : integers) {
            int32_t v = 0;
            ASSERT_TRUE(reader.ReadInteger(v));
            EXPECT_EQ(v, expected);
        }
        for (int64_t expected : int64s) {
            int64_t v = 0;
            ASSERT_TRUE(reader.ReadInt64(v));
            EXPECT_EQ(v, expected);
        }
        for (double expected : doubles) {
            double v = 0;
            ASSERT_TRUE(reader.ReadDouble(v));
            EXPECT_EQ(v, expected);
        }
        for (const TString& expected : strings) {
            TString v;
            ASSERT_TRUE(reader.ReadString(v));
            EXPECT_EQ(v, expected);
        }
        // Both start as the opposite of what is expected, so a read that returned true without
        // setting its argument would be noticed.
        bool t = false, f = true;
        ASSERT_TRUE(reader.ReadBoolean(t));
        ASSERT_TRUE(reader.ReadBoolean(f));
        EXPECT_TRUE(t);
        EXPECT_FALSE(f);
        EXPECT_FALSE(reader.Failed());
    }
}

// Values go straight into the buffer while it has room and the general way at its edge: through
// buffers of any size the file gets the same bytes, and reads them back the same way.
TEST(FileStreamTest, BuffersOfAnySizeGiveTheSameBytes) {
    // The mix changes size from round to round, so values meet the buffer's edge at many offsets.
    // The first integer runs from -40000 (tag 4) through -30230 at i = 10 (tag 3) and 57 at i = 41
    // (tag 2) up to 252123.
    const auto values = [](TFileWriter& w) {
        for (int32_t i = 0; i < 300; ++i) {
            w.WriteInteger(i * 977 - 40000);
            w.WriteDouble(i * 0.5);
            // The shift stays below 40, so the largest value, 279 << 39, is far inside the range
            // of int64_t, and small results still get the short tags.
            w.WriteInteger(int64_t{i} << (i % 40));
            w.WriteString(i % 3 == 0 ? TString() : TString(static_cast<size_t>(i % 5), u'a'));
        }
    };
    const std::string whole = Written(values);
    // A double takes 9 bytes with its tag, so 8, 9 and 10 are just too small for one, an exact fit
    // and one byte to spare.
    for (const size_t size : {size_t(1), size_t(2), size_t(8), size_t(9), size_t(10), size_t(13), size_t(100)}) {
        TMemoryWritableFile file;
        TFileWriter writer(file, size);
        values(writer);
        ASSERT_TRUE(writer.Close()) << size;
        EXPECT_EQ(file.Bytes, whole) << size;
    }
    for (const size_t size : {size_t(8), size_t(9), size_t(10), size_t(13), kFileStreamBufferSize}) {
        TMemoryReadableFile file(whole);
        TFileReader reader(file, size);
        for (int32_t i = 0; i < 300; ++i) {
            int32_t integer = 0;
            double number = 0;
            int64_t wide = 0;
            TString text;
            // The && chain keeps the reads in the order in which values wrote them and stops at
            // the first failure; size and i then tell which round it was.
            ASSERT_TRUE(reader.ReadInteger(integer) && reader.ReadDouble(number) && reader.ReadInt64(wide) &&
                        reader.ReadString(text))
                << size << " " << i;
            ASSERT_EQ(integer, i * 977 - 40000);
            ASSERT_EQ(number, i * 0.5);
            ASSERT_EQ(wide, int64_t{i} << (i % 40));
            ASSERT_EQ(text.size(), i % 3 == 0 ? 0u : static_cast<size_t>(i % 5));
        }
    }
    // A failed reader reads nothing more, bytes in its buffer or not.
    TMemoryReadableFile file(whole);
    TFileReader reader(file);
    reader.Fail(u"Stopped");
    int32_t integer = 0;
    double number = 0;
    EXPECT_FALSE(reader.ReadInteger(integer));
    EXPECT_FALSE(reader.ReadDouble(number));
    // The refused reads leave the message given to Fail in place instead of setting one of their
    // own.
    EXPECT_EQ(reader.Error(), u"Stopped");
}

TEST(FileStreamTest, NumbersWidenWhereTheReaderExpectsALargerKind) {
    // Five values in a row: 5 in 16 bits, -128 in 8, 40000 in 32, 2147483648 in 64 and -1 in 8.
    // Each is read as a larger kind than it is stored in, except the fourth, which goes from
    // 64-bit integer to double.
    TMemoryReadableFile file(Bytes({3, 5, 0, 2, 0x80, 4, 0x40, 0x9C, 0, 0, 19, 0, 0, 0, 0x80, 0, 0, 0, 0, 2, 0xFF}));
    TFileReader reader(file);
    double d = 0;
    ASSERT_TRUE(reader.ReadDouble(d));
    EXPECT_EQ(d, 5.0);
    ASSERT_TRUE(reader.ReadDouble(d));
    EXPECT_EQ(d, -128.0);
    int64_t i = 0;
    ASSERT_TRUE(reader.ReadInt64(i));
    EXPECT_EQ(i, 40000);
    ASSERT_TRUE(reader.ReadDouble(d));
    EXPECT_EQ(d, 2147483648.0);
    // The single byte 0xFF has to be sign-extended; taken as unsigned it would come back as 255.
    ASSERT_TRUE(reader.ReadInt64(i));
    EXPECT_EQ(i, -1);
}

TEST(FileStreamTest, StringsWithOneOrFourByteLengthsAreWindows1252) {
    // The bytes 0x80 to 0x9F tell Windows-1252 from Latin-1, where they are control codes: 0x80
    // has to become the euro sign U+20AC and 0x85 the ellipsis U+2026.
    TMemoryReadableFile file(Bytes({6, 4, 'a', 0x80, 0xE9, 0x9F, 12, 3, 0, 0, 0, 0xFC, 'x', 0x85}));
    TFileReader reader(file);
    TString text;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, u"a\u20AC\u00E9\u0178");
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, u"\u00FCx\u2026");
}

// Each read meets a value of another kind; the failure stays, so the next read fails too even
// where its value would fit.
TEST(FileStreamTest, AValueOfAnotherKindIsAnInvalidPropertyValue) {
    using R = TFileReader&;
    struct TCase {
        const char* Label;
        std::string Bytes;
        std::function<bool(TFileReader&)> Read;
    };
    const TCase cases[] = {
        {"integer from String", Bytes({6, 1, '5'}),
         [](R r) {
             int32_t v;
             return r.ReadInteger(v);
         }},
        {"integer from Int64", Bytes({19, 1, 0, 0, 0, 0, 0, 0, 0}),
         [](R r) {
             // The stored value is 1 and would fit, but the tag decides: numbers widen and are not
             // narrowed, whatever their value.
             int32_t v;
             return r.ReadInteger(v);
         }},
        {"integer from Double", Bytes({21, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
         [](R r) {
             int32_t v;
             return r.ReadInteger(v);
         }},
        {"int64 from True", Bytes({9}),
         [](R r) {
             int64_t v;
             return r.ReadInt64(v);
         }},
        {"double from String", Bytes({6, 1, '5'}),
         [](R r) {
             double v;
             return r.ReadDouble(v);
         }},
        {"boolean from Int8", Bytes({2, 1}),
         [](R r) {
             bool v;
             return r.ReadBoolean(v);
         }},
        {"string from Int8", Bytes({2, 1}),
         [](R r) {
             TString v;
             return r.ReadString(v);
         }},
        {"unknown tag", Bytes({0}),
         [](R r) {
             TString v;
             return r.ReadString(v);
         }},
    };
    for (const TCase& c : cases) {
        // Two more bytes, a complete integer 7, follow the bad value, so the second read does not
        // fail merely because the stream has ended.
        TMemoryReadableFile file(c.Bytes + Bytes({2, 7}));
        TFileReader reader(file);
        EXPECT_FALSE(c.Read(reader)) << c.Label;
        EXPECT_EQ(reader.Error(), u"Invalid property value") << c.Label;
        int32_t next = 0;
        EXPECT_FALSE(reader.ReadInteger(next)) << c.Label;
        EXPECT_EQ(reader.Error(), u"Invalid property value") << c.Label;
    }
}

TEST(FileStreamTest, AStreamEndingInsideAValueIsAReadError) {
    // Each entry is one complete value, starting with its tag; the loops below cut it short at
    // every possible place.
    const std::string values[] = {Bytes({3, 0x80, 0x00}),
                                  Bytes({19, 0, 0, 0, 0x80, 0, 0, 0, 0}),
                                  Bytes({21, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
                                  Bytes({6, 3, 'E', 'n', 'd'}),
                                  Bytes({20, 5, 0, 0, 0, 'c', 'a', 'f', 0xC3, 0xA9}),
                                  Bytes({18, 1, 0, 0, 0, 0xE9, 0x00})};
    for (const std::string& value : values) {
        // Cut 0 is an empty stream, and the full length is left out because that read would
        // succeed. For the last entry, cut 6 leaves half of a UTF-16 unit.
        for (size_t cut = 0; cut < value.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "tag " << int(value[0]) << " cut at " << cut);
            TMemoryReadableFile file(value.substr(0, cut));
            // A buffer of 2 puts refills inside the values, so the end is also met in the middle
            // of a value and not just at its tag.
            TFileReader reader(file, 2);
            bool ok = false;
            switch (value[0]) {
                case 3: {
                    int32_t v;
                    ok = reader.ReadInteger(v);
                    break;
                }
                case 19: {
                    int64_t v;
                    ok = reader.ReadInt64(v);
                    break;
                }
                case 21: {
                    double v;
                    ok = reader.ReadDouble(v);
                    break;
                }
                // Tags 6, 18 and 20 all come here, as ReadString takes every string form.
                default: {
                    TString v;
                    ok = reader.ReadString(v);
                }
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(reader.Error(), u"Stream read error");
        }
    }
}

TEST(FileStreamTest, ADamagedLengthFailsWithoutTakingTheLengthOnTrust) {
    for (int tag : {12, 18, 20}) {
        // The length reads as 4294967295, or -1 if signed, with two bytes of text behind it.
        // Reserving room for it up front would ask for gigabytes, twice as many for tag 18, whose
        // length counts two-byte units.
        TMemoryReadableFile file(Bytes({tag, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}));
        TFileReader reader(file);
        TString text;
        EXPECT_FALSE(reader.ReadString(text)) << tag;
        EXPECT_EQ(reader.Error(), u"Stream read error") << tag;
    }
}

TEST(FileStreamTest, WriterCollectsValuesAndSyncsBeforeClosing) {
    TMemoryWritableFile file;
    TFileWriter writer(file, 10);
    // Three integers fill 9 of the 10 bytes and the fourth is split: its first byte completes the
    // buffer, which goes out as one append, and the other 2 bytes wait.
    for (int i = 0; i < 4; ++i) writer.WriteInteger(1000);  // 3 bytes each
    EXPECT_THAT(file.Calls, ElementsAre("append"));
    EXPECT_EQ(file.Bytes.size(), 10u);
    writer.WriteString(TString(20, u'z'));  // larger than the buffer: passed on whole
    // The 2 waiting bytes go out ahead of the string, which takes 22: tag, one-byte length and 20
    // characters.
    EXPECT_EQ(file.Bytes.size(), 12u + 22u);
    EXPECT_TRUE(writer.Close());
    EXPECT_THAT(file.Calls, ElementsAre("append", "append", "append", "sync", "close"));
    EXPECT_EQ(file.Bytes.size(), 12u + 22u);
}

TEST(FileStreamTest, WriterNeverClosesWithSuccessAfterAFailure) {
    struct TCase {
        const char* Label;
        std::function<void(TMemoryWritableFile&)> Arm;
        std::vector<std::string> Calls;
    };
    // After a failed append there is no sync, as the content is already incomplete, but the file
    // is closed in each case.
    const TCase cases[] = {
        {"append", [](TMemoryWritableFile& f) { f.FailAppend = true; }, {"append", "close"}},
        {"sync", [](TMemoryWritableFile& f) { f.FailSync = true; }, {"append", "sync", "close"}},
        {"close", [](TMemoryWritableFile& f) { f.FailClose = true; }, {"append", "sync", "close"}},
    };
    for (const TCase& c : cases) {
        TMemoryWritableFile file;
        c.Arm(file);
        TFileWriter writer(file);
        writer.WriteInteger(20);
        writer.WriteString(u"End");
        EXPECT_FALSE(writer.Close()) << c.Label;
        EXPECT_TRUE(writer.Failed()) << c.Label;
        // The writer reports its own general message, not the "Input/output error" it got from the
        // file.
        EXPECT_EQ(writer.Error(), u"Stream write error") << c.Label;
        EXPECT_EQ(file.Calls, c.Calls) << c.Label;
        // Asking again does not turn the failure into a success.
        EXPECT_FALSE(writer.Close()) << c.Label;
    }
}

TEST(FileStreamTest, AFailedFlushStopsTheWriter) {
    TMemoryWritableFile file;
    TFileWriter writer(file, 4);
    file.FailAppend = true;
    writer.WriteInteger(40000);  // five bytes overflow the buffer: the append fails
    // The file would take data again from here on, but bytes of 40000 are lost, and anything
    // written after them would follow a gap.
    file.FailAppend = false;
    writer.WriteInteger(1);  // ignored after the failure
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(writer.Error(), u"Stream write error");
    EXPECT_TRUE(file.Bytes.empty());
}

}  // namespace
}  // namespace molvex

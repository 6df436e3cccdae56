#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/TextReader.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

using enum TTextEncoding;

TEST(UtilEncodingTest, BomNamesUtf8AndBothUtf16Orders) {
    struct TCase {
        std::string Bytes;
        std::optional<TTextEncoding> Encoding;
        size_t Length;
    };
    const TCase cases[] = {
        {"\xEF\xBB\xBFx", teUtf8, 3},  {"\xFF\xFEx\0"s, teUtf16LE, 2},     {"\xFE\xFF\0x"s, teUtf16BE, 2},
        {"\xEF\xBB", std::nullopt, 0}, {"x\xEF\xBB\xBF", std::nullopt, 0}, {"", std::nullopt, 0},
    };
    for (const TCase& c : cases) {
        size_t length = 99;
        EXPECT_EQ(EncodingFromBom(c.Bytes, length), c.Encoding) << c.Bytes;
        EXPECT_EQ(length, c.Length) << c.Bytes;
    }
}

TEST(UtilEncodingTest, NamesAreTheCodingWords) {
    struct TCase {
        std::u16string_view Name;
        TTextEncoding Encoding;
    };
    const TCase known[] = {
        {u"ANSI", teAnsi},       {u"ascii", teAscii},
        {u" UTF7 ", teUtf7},     {u"utf-7", teUtf7},
        {u"UTF8", teUtf8},       {u"Utf-8", teUtf8},
        {u"UNICODE", teUtf16LE}, {u"UTF16", teUtf16LE},
        {u"UTF-16", teUtf16LE},  {u"BigEndianUnicode", teUtf16BE},
    };
    for (const TCase& c : known) {
        TTextEncoding encoding = c.Encoding == teAnsi ? teUtf8 : teAnsi;
        EXPECT_TRUE(EncodingFromName(c.Name, encoding)) << StrToUtf8(c.Name);
        EXPECT_EQ(encoding, c.Encoding) << StrToUtf8(c.Name);
    }
    // AUTOMATIC names no coding: the caller takes it from the file.
    for (std::u16string_view name : {u"AUTOMATIC", u"", u"UTF-32", u"UTF 8", u"LATIN1"}) {
        TTextEncoding encoding;
        EXPECT_FALSE(EncodingFromName(name, encoding)) << StrToUtf8(name);
    }
}

TEST(UtilEncodingTest, EncodesEachCodingExactlyAndDecodesItBack) {
    struct TCase {
        TTextEncoding Encoding;
        std::u16string_view Text;
        std::string Bytes;
    };
    const TCase cases[] = {
        {teAnsi, u"€é A", "\x80\xE9 A"},
        {teAscii, u"plain 7 bit~", "plain 7 bit~"},
        {teUtf7, u"A£1", "A+AKM-1"},
        {teUtf8, u"é€😀", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {teUtf16LE, u"A€😀", "A\0\xAC\x20\x3D\xD8\x00\xDE"s},
        {teUtf16BE, u"A€😀", "\0A\x20\xAC\xD8\x3D\xDE\x00"s},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(EncodeText(c.Text, c.Encoding, false), c.Bytes) << StrToUtf8(c.Text);
        EXPECT_EQ(DecodeText(c.Bytes, c.Encoding), c.Text) << StrToUtf8(c.Text);
    }
    // UTF-7 has several spellings; what matters is that the text comes back.
    const std::u16string_view mixed = u"Plan +2024: Ärger 😀 ~\\";
    EXPECT_EQ(DecodeText(EncodeText(mixed, teUtf7, false), teUtf7), mixed);
}

TEST(UtilEncodingTest, ByteOrderMarksAreWrittenOnRequestAndSkippedOnReading) {
    EXPECT_EQ(EncodeText(u"a", teUtf8, true),
              "\xEF\xBB\xBF"
              "a");
    EXPECT_EQ(EncodeText(u"a", teUtf16LE, true),
              "\xFF\xFE"
              "a\0"s);
    EXPECT_EQ(EncodeText(u"a", teUtf16BE, true), "\xFE\xFF\0a"s);
    EXPECT_EQ(EncodeText(u"a", teAnsi, true), "a");
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF"
                         "a",
                         teUtf8),
              u"a");
    EXPECT_EQ(DecodeText("\xFF\xFE"
                         "a\0"s,
                         teUtf16LE),
              u"a");
    // Another coding's mark is just bytes.
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF", teAnsi), u"ï»¿");
}

TEST(UtilEncodingTest, InvalidInputBecomesReplacementAndUnmappableOutputAQuestionMark) {
    EXPECT_EQ(DecodeText("a\xC3(\xFF", teUtf8), u"a\uFFFD(\uFFFD");
    EXPECT_EQ(DecodeText("a\x80", teAscii), u"a\uFFFD");
    EXPECT_EQ(DecodeText("a\0b"s, teUtf16LE), u"a\uFFFD");
    EXPECT_EQ(EncodeText(u"aĀ€", teAnsi, false), "a?\x80");
    EXPECT_EQ(EncodeText(u"é😀x", teAscii, false), "??x");
    EXPECT_EQ(EncodeText(u"a\xD800z", teUtf8, false), "a\xEF\xBF\xBDz");
}

// ASCII runs bypass the converter in the codings that share ASCII; a piece may end anywhere, in a
// sequence too, and the text must come out as one conversion of the whole gives it.
TEST(UtilEncodingTest, PiecesSplitAnywhereConvertAsTheWhole) {
    struct TCase {
        TTextEncoding Encoding;
        std::string Bytes;
        std::u16string_view Text;
    };
    const TCase cases[] = {
        {teUtf8,
         "ab\xC3\xA9"
         "cd\xE2\x82\xAC"
         "e\xF0\x9F\x98\x80"
         "f",
         u"ab\u00E9cd\u20ACe\U0001F600f"},
        {teUtf8,
         "a\xE2\x82"
         "b\xC3"
         "(\xFF"
         "c\x80\x80"
         "d\xF0\x9F\x98",
         u"a\uFFFDb\uFFFD(\uFFFDc\uFFFD\uFFFDd\uFFFD"},
        {teAnsi, "x\x80y\xE9z\x81", u"x\u20ACy\u00E9z\u0081"},
        {teAscii, "p\x80q", u"p\uFFFDq"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(DecodeText(c.Bytes, c.Encoding), c.Text) << c.Bytes;
        for (size_t split = 0; split <= c.Bytes.size(); ++split) {
            const TEncodingConverterPtr converter = NewEncodingConverter(c.Encoding);
            TString text;
            DecodeAppend(*converter, std::string_view(c.Bytes).substr(0, split), false, text);
            DecodeAppend(*converter, std::string_view(c.Bytes).substr(split), true, text);
            EXPECT_EQ(text, c.Text) << c.Bytes << " split at " << split;
        }
    }

    // A surrogate pair split between pieces, and lone ones before ASCII and at the end.
    const std::u16string_view text =
        u"a\U0001F600b\xD800"
        u"c\u00E9\xDC00";
    const std::string bytes =
        "a\xF0\x9F\x98\x80"
        "b\xEF\xBF\xBD"
        "c\xC3\xA9\xEF\xBF\xBD";
    EXPECT_EQ(EncodeText(text, teUtf8, false), bytes);
    EXPECT_EQ(EncodeText(u"a\u20AC\u0100b", teAnsi, false), "a\x80?b");
    for (size_t split = 0; split <= text.size(); ++split) {
        const TEncodingConverterPtr converter = NewEncodingConverter(teUtf8);
        std::string out;
        EncodeAppend(*converter, text.substr(0, split), false, out);
        EncodeAppend(*converter, text.substr(split), true, out);
        EXPECT_EQ(out, bytes) << "split at " << split;
    }
}

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override { FRoot = test::MakeTempDir("TextFileTest"); }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(FRoot, error);
    }

    TString Path(const std::string& name) const { return Utf8ToStr((FRoot / name).string()); }
    TString Write(const std::string& content) const {
        std::ofstream(FRoot / "in.txt", std::ios::binary) << content;
        return Path("in.txt");
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(FRoot / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TStringList Lines(const TString& file, std::optional<TTextEncoding> encoding = std::nullopt,
                      TTextEncoding* found = nullptr) const {
        TTextReader reader;
        EXPECT_TRUE(reader.Open(file, encoding));
        TStringList lines;
        TString line;
        while (reader.ReadLine(line)) lines.push_back(line);
        EXPECT_FALSE(reader.Failed());
        if (found != nullptr) *found = reader.Encoding();
        return lines;
    }

    fs::path FRoot;
};

TEST_F(TextFileTest, ReaderEndsLinesAtCrLfAndCrLf) {
    struct TCase {
        std::string Content;
        TStringList Lines;
    };
    const TCase cases[] = {
        {"a\rb\nc\r\nd", {u"a", u"b", u"c", u"d"}},
        {"a\r\n\r\nb\n", {u"a", u"", u"b"}},
        {"a\n\rb\r\r\n", {u"a", u"", u"b", u""}},
        {"\n", {u""}},
        {"\r", {u""}},
        {"last", {u"last"}},
        {"", {}},
    };
    for (const TCase& c : cases) EXPECT_EQ(Lines(Write(c.Content)), c.Lines) << c.Content;
}

TEST_F(TextFileTest, ReaderJoinsWhatTheReadBlocksSplit) {
    // A CR LF and a two-byte character each straddling the 64 KiB block the reader reads.
    const std::string longLine(65535, 'x');
    EXPECT_THAT(Lines(Write(longLine + "\r\nnext")), ElementsAre(Utf8ToStr(longLine), u"next"));
    EXPECT_THAT(Lines(Write(longLine + "\xC3\xA9\n"), teUtf8), ElementsAre(Utf8ToStr(longLine) + u"é"));
    const std::string twoBlocks(200000, 'y');
    EXPECT_THAT(Lines(Write(twoBlocks)), ElementsAre(Utf8ToStr(twoBlocks)));
}

// A line past the reader's bound ends the reading: it is counted to its end, block by block, and
// never held, so the line a caller reads into grows no further than the bound.
TEST_F(TextFileTest, ReaderStopsAtALineLongerThanItsBoundWithoutHoldingIt) {
    const size_t longLength = 20 * 1024 * 1024;
    const TString file = Write("first\r\n" + std::string(longLength, 'x') + "\r\nnext\n");
    TTextReader reader;
    ASSERT_TRUE(reader.Open(file));
    TString line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, u"first");
    EXPECT_FALSE(reader.LineTooLong());
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_TRUE(reader.LineTooLong());
    EXPECT_EQ(reader.LineNumber(), 2);
    EXPECT_EQ(reader.LongLineLength(), static_cast<int64_t>(longLength));
    EXPECT_EQ(line, u"");
    EXPECT_LE(line.capacity(), 2 * TTextReader::kMaxLineLength);
    // The reading stays ended: the line after it is not read.
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_FALSE(reader.Failed());

    // A line of the bound's length is read; one character more is not, in UTF-16 as in ANSI, and
    // also as the last line without a break.
    struct TCase {
        std::string Content;
        std::optional<TTextEncoding> Encoding;
        TStringList Lines;
        int64_t LongLength;
    };
    const TCase cases[] = {
        {"abcd\nabcde\nabcdef\nabc", std::nullopt, {u"abcd", u"abcde"}, 6},
        {"abcde\r\nabcdef", std::nullopt, {u"abcde"}, 6},
        {EncodeText(u"\u00e9\u00e9\u00e9\u00e9\u00e9\n\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\n", teUtf16LE, true),
         std::nullopt,
         {u"\u00e9\u00e9\u00e9\u00e9\u00e9"},
         7},
        {"abcde\n\nabc\n", std::nullopt, {u"abcde", u"", u"abc"}, 0},
    };
    for (const TCase& c : cases) {
        TTextReader bounded(5);
        ASSERT_TRUE(bounded.Open(Write(c.Content), c.Encoding));
        TStringList lines;
        while (bounded.ReadLine(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.Lines) << c.Content;
        EXPECT_EQ(bounded.LongLineLength(), c.LongLength) << c.Content;
        EXPECT_EQ(bounded.LineNumber(), static_cast<int64_t>(c.Lines.size()) + (c.LongLength > 0 ? 1 : 0));
    }
}

// The reader looks for line breaks four units at a time and copies ASCII eight bytes at a time:
// every kind of break and of multi-byte character, at each place around the edge of the reader's
// 64 KiB block and of those groups, splits and decodes as the whole file decoded at once does. A
// unit whose bytes hold those of LF and CR, or a top bit beside them, breaks nothing.
TEST_F(TextFileTest, ReaderSplitsBreaksAndCharactersAtEveryPlaceAsTheWholeText) {
    const std::string pieces[] = {"\r\n",
                                  "\n",
                                  "\r",
                                  "\r\r\n",
                                  "\n\r",
                                  "\xC3\xA9\n",
                                  "\xE2\x82\xAC\r\n",
                                  "\xF0\x9F\x98\x80",
                                  "\xE0\xA8\x8D\xE0\xB4\x8A\xE8\x80\x8A\n",
                                  "\t\x80\n"};
    const auto split = [](const TString& text) {
        TStringList lines;
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'\r' && text[i] != u'\n') continue;
            lines.push_back(text.substr(start, i - start));
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        if (start < text.size()) lines.push_back(text.substr(start));
        return lines;
    };
    for (const std::string& piece : pieces) {
        for (size_t at = 65536 - 9; at <= 65536 + 1; ++at) {
            std::string bytes(at, 'a');
            for (size_t i = 37; i < at; i += 41) bytes[i] = '\n';
            // Expected from the parts decoded apart: the piece alone is too short for the groups.
            const TString ascii = Utf8ToStr(bytes);
            bytes += piece + "a tail of two words" + piece;
            for (TTextEncoding encoding : {teUtf8, teAnsi}) {
                const TString text =
                    ascii + DecodeText(piece, encoding) + u"a tail of two words" + DecodeText(piece, encoding);
                ASSERT_EQ(Lines(Write(bytes), encoding), split(text)) << piece << " at " << at;
            }
        }
        // The same in UTF-16, where each unit takes two bytes and the block splits one in halves.
        const TString text = DecodeText(std::string(65536 / 2 - 5, 'b') + piece + "end" + piece, teUtf8);
        for (size_t pad = 0; pad < 6; ++pad) {
            const TString padded = TString(pad, u'c') + text;
            ASSERT_EQ(Lines(Write(EncodeText(padded, teUtf16LE, true))), split(padded)) << piece << " pad " << pad;
        }
    }
}

TEST_F(TextFileTest, ReaderTakesTheCodingFromTheByteOrderMark) {
    TTextEncoding found = teAscii;
    EXPECT_THAT(Lines(Write("\xFE\xFF\0A\x20\xAC\0\r\0\n\0B"s), std::nullopt, &found), ElementsAre(u"A€", u"B"));
    EXPECT_EQ(found, teUtf16BE);
    EXPECT_THAT(Lines(Write("\xEF\xBB\xBFü\n"), teUtf8, &found), ElementsAre(u"ü"));
    EXPECT_EQ(found, teUtf8);
    // The mark wins over the coding asked for.
    EXPECT_THAT(Lines(Write("\xFF\xFE"
                            "A\0\n\0"s),
                      teAnsi, &found),
                ElementsAre(u"A"));
    EXPECT_EQ(found, teUtf16LE);
    // Without a mark: the given coding, else ANSI.
    EXPECT_THAT(Lines(Write("\x80\xE9"), std::nullopt, &found), ElementsAre(u"€é"));
    EXPECT_EQ(found, teAnsi);
    EXPECT_THAT(Lines(Write("\xC3\xA9"), teUtf8, &found), ElementsAre(u"é"));
    EXPECT_EQ(found, teUtf8);
    EXPECT_THAT(Lines(Write("\xEF\xBB"), std::nullopt), ElementsAre(u"ï»"));
}

TEST_F(TextFileTest, ReaderCannotOpenMissingFilesOrDirectories) {
    TTextReader reader;
    TString line = u"untouched";
    EXPECT_FALSE(reader.Open(Path("missing.txt")));
    EXPECT_FALSE(reader.ReadLine(line));
    EXPECT_EQ(line, u"");
    EXPECT_FALSE(reader.Open(Utf8ToStr(FRoot.string())));
}

TEST_F(TextFileTest, WriterPutsTheMarkFirstAndEndsLinesWithCrLf) {
    struct TCase {
        TTextEncoding Encoding;
        bool WithBom;
        std::string Bytes;
    };
    const TCase cases[] = {
        {teUtf8, true,
         "\xEF\xBB\xBF"
         "a\r\n\xC3\xA9\r\n\r\n"},
        {teUtf8, false, "a\r\n\xC3\xA9\r\n\r\n"},
        {teUtf16LE, true,
         "\xFF\xFE"
         "a\0\r\0\n\0\xE9\0\r\0\n\0\r\0\n\0"s},
        {teUtf16BE, true, "\xFE\xFF\0a\0\r\0\n\0\xE9\0\r\0\n\0\r\0\n"s},
        {teAnsi, true, "a\r\n\xE9\r\n\r\n"},
    };
    for (const TCase& c : cases) {
        std::ofstream(FRoot / "out.txt") << "an older and longer content";
        TTextWriter writer;
        ASSERT_TRUE(writer.Open(Path("out.txt"), c.Encoding, c.WithBom));
        EXPECT_TRUE(writer.WriteLine(u"a"));
        EXPECT_TRUE(writer.WriteLine(u"é"));
        EXPECT_TRUE(writer.WriteLine(u""));
        EXPECT_TRUE(writer.Close());
        EXPECT_EQ(Read("out.txt"), c.Bytes) << static_cast<int>(c.Encoding);
    }
}

TEST_F(TextFileTest, WriterAndReaderRoundTripEveryCoding) {
    const TStringList lines = {u"Umsatz;Plan 2024", u"", u"Ärger € ~+-", u"😀 end"};
    for (TTextEncoding encoding : {teUtf7, teUtf8, teUtf16LE, teUtf16BE}) {
        for (bool withBom : {false, true}) {
            TTextWriter writer;
            ASSERT_TRUE(writer.Open(Path("round.txt"), encoding, withBom));
            // Many lines, so the buffer is written out more than once.
            for (int i = 0; i < 3000; ++i) {
                for (const TString& line : lines) writer.WriteLine(line);
            }
            ASSERT_TRUE(writer.Close());
            const TStringList read = Lines(Path("round.txt"), encoding);
            ASSERT_EQ(read.size(), 3000 * lines.size());
            for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], lines[i % lines.size()]) << i;
        }
    }
}

TEST_F(TextFileTest, WriterReportsFailuresToOpenAndToWrite) {
    TTextWriter writer;
    EXPECT_FALSE(writer.Open(Path("missing/out.txt"), teUtf8, true));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.WriteLine(u"nowhere"));
    // /dev/full takes the open and refuses every write: the failure shows when the buffer goes out.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(writer.Open(u"/dev/full", teUtf8, false));
    EXPECT_TRUE(writer.WriteLine(u"small enough to stay in the buffer"));
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
}

}  // namespace
}  // namespace molvex

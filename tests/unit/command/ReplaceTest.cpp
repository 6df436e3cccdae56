/*
 * Checks a table of old and new texts: how pairs are added, sorted, found and applied, and how
 * they are read from a parameter text or from a file. TReplace does the work; TReplaceCommand only
 * lends its Output(), where Parse and LoadFile put their error lines. The tests read those lines
 * back through Lines() and the pairs through Count, GetItem and Replace. The file tests share a
 * fixture with a directory, a command and a table, and write their input as raw bytes so that line
 * ends and codings are exact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "command/DataCommand.h"
#include "command/Replace.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A command that only carries output lines.
class TReplaceCommand : public TDataCommand {
public:
    // The tests hand out Output() and never run the command, so the overrides below need no
    // behaviour.
    TReplaceCommand() : TDataCommand(nullptr) {}
    TString Name() const override { return u"Test Replace"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

// Lookups trim and ignore case, but the test for an identity is exact: x to x is dropped, while y
// to Y is kept. That leaves two pairs, Abc and y.
TEST(ReplaceTest, AddKeepsTheFirstPairForATextAndSkipsIdentities) {
    TReplace replace;
    // Without a matching pair the text comes back with its blanks; trimming serves the lookup
    // alone.
    EXPECT_EQ(replace.Replace(u" abc "), u" abc ");
    replace.Add(u"x", u"x");
    EXPECT_EQ(replace.Count(), 0);
    replace.Add(u"Abc", u"1");
    replace.Add(u"ABC", u"2");
    // Equal but for case is not the same text.
    replace.Add(u"y", u"Y");
    EXPECT_EQ(replace.Count(), 2);
    // The whole text is replaced, so the blanks around it go too.
    EXPECT_EQ(replace.Replace(u" abc "), u"1");
    EXPECT_EQ(replace.Replace(u"Y"), u"Y");
    EXPECT_EQ(replace.Replace(u"abd"), u"abd");
    EXPECT_EQ(replace.Replace(u""), u"");
}

// The order ignores case: Bravo stands between alpha and charlie, where a plain comparison of
// character codes would put the capital B first.
TEST(ReplaceTest, PairsAreSortedByOldText) {
    TReplace replace;
    for (TStringView old : {u"delta", u"Bravo", u"alpha", u"charlie"}) replace.Add(old, u"n");
    ASSERT_EQ(replace.Count(), 4);
    EXPECT_EQ(replace.GetItem(0), (TReplaceItem{u"alpha", u"n"}));
    EXPECT_EQ(replace.GetItem(1), (TReplaceItem{u"Bravo", u"n"}));
    EXPECT_EQ(replace.GetItem(2), (TReplaceItem{u"charlie", u"n"}));
    EXPECT_EQ(replace.GetItem(3), (TReplaceItem{u"delta", u"n"}));
    // An index outside the list gives an empty item instead of failing, at both ends.
    EXPECT_EQ(replace.GetItem(-1), TReplaceItem{});
    EXPECT_EQ(replace.GetItem(4), TReplaceItem{});

    int32_t index = -1;
    EXPECT_TRUE(replace.Find(u"BRAVO", index));
    EXPECT_EQ(index, 1);
    // A miss sets the index to the place where the text would go: beta belongs between alpha and
    // Bravo, at 1. The hit before it had left 1 there as well, so it is echo, at 4 behind delta,
    // that shows a miss writes the index.
    EXPECT_FALSE(replace.Find(u"beta", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(replace.Find(u"echo", index));
    EXPECT_EQ(index, 4);

    replace.Clear();
    EXPECT_EQ(replace.Count(), 0);
    EXPECT_EQ(replace.Replace(u"alpha"), u"alpha");
    // The new value m, not the earlier n, proves that Clear dropped the pair; Add would otherwise
    // have kept the first one.
    replace.Add(u"alpha", u"m");
    EXPECT_EQ(replace.Replace(u"ALPHA"), u"m");
}

// Commas part the entries and dots the two texts of an entry; brackets keep a blank or a dot as
// part of the text, so [c d].[e.f] turns "c d" into "e.f".
TEST(ReplaceTest, ParseAddsEntriesUntilABadOne) {
    TReplace replace;
    TReplaceCommand command;
    EXPECT_TRUE(replace.Parse(command.Output(), u""));
    EXPECT_TRUE(replace.Parse(command.Output(), u"[a].[b], [c d].[e.f]"));
    EXPECT_TRUE(replace.Parse(command.Output(), u"[g].[h]"));
    EXPECT_THAT(command.Output().Lines(), IsEmpty());
    // Two pairs from the first text and one from the second: Parse adds to the table and does not
    // empty it.
    EXPECT_EQ(replace.Count(), 3);
    EXPECT_EQ(replace.Replace(u"c d"), u"e.f");
    EXPECT_EQ(replace.Replace(u"g"), u"h");

    TReplace partly;
    EXPECT_FALSE(partly.Parse(command.Output(), u"[a].[b],[c]"));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Invalid replace."));
    // The good entry before the bad one stays. Nothing is rolled back, so after a false result the
    // table may be partly filled.
    EXPECT_EQ(partly.Count(), 1);
    EXPECT_EQ(partly.Replace(u"a"), u"b");

    TReplaceCommand three;
    // Three parts are refused just as one part is.
    EXPECT_FALSE(partly.Parse(three.Output(), u"[x].[y].[z]"));
    EXPECT_THAT(three.Output().Lines(), ElementsAre(u"Error: Invalid replace."));
    EXPECT_EQ(partly.Count(), 1);
}

// GoogleTest builds a new fixture object for each test, so the command and the table start empty
// every time.
class ReplaceFileTest : public ::testing::Test {
protected:
    void SetUp() override { FRoot = test::MakeTempDir("ReplaceTest"); }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::error_code error;
        fs::remove_all(FRoot, error);
    }
    TString Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps \r\n and zero bytes as given. The stream is a temporary: it is flushed
        // and closed at the end of this statement, before the caller gets the path to load.
        std::ofstream(FRoot / name, std::ios::binary) << bytes;
        return Utf8ToStr((FRoot / name).string());
    }

    fs::path FRoot;
    TReplaceCommand FCommand;
    TReplace FReplace;
};

TEST_F(ReplaceFileTest, LinesSplitAtTheFirstSeparatorAsTheyStand) {
    const TString file = Write("r.txt", "a=b=c\r\nno separator\n x = y \n=empty old\nnew=\nlast=line");
    EXPECT_TRUE(FReplace.LoadFile(FCommand.Output(), file, u"r.txt", u"", u""));
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
    // Six lines give five pairs: the line without a separator is passed over without an error, and
    // the last line counts although no line end follows it.
    ASSERT_EQ(FReplace.Count(), 5);
    EXPECT_EQ(FReplace.GetItem(0), (TReplaceItem{u"", u"empty old"}));
    EXPECT_EQ(FReplace.GetItem(1), (TReplaceItem{u" x ", u" y "}));
    // Only the first separator splits, so the second one stays in the new text, and the \r of the
    // line end does not.
    EXPECT_EQ(FReplace.GetItem(2), (TReplaceItem{u"a", u"b=c"}));
    EXPECT_EQ(FReplace.GetItem(3), (TReplaceItem{u"last", u"line"}));
    EXPECT_EQ(FReplace.GetItem(4), (TReplaceItem{u"new", u""}));
    // The lookup passes over the blanks stored around the old text, though the order above counts
    // them: as plain x the pair would have come after new.
    EXPECT_EQ(FReplace.Replace(u"x"), u" y ");
    EXPECT_EQ(FReplace.Replace(u"no separator"), u"no separator");
}

// One file is read with three separators. A character that is not the chosen separator is ordinary
// text, so a;b=c splits after a with semicolon and after a;b with equal.
TEST_F(ReplaceFileTest, SeparatorWordsAreUpperCasedAndTrimmed) {
    const TString file = Write("r.txt", "a;b=c\nd\te;f\n");
    EXPECT_TRUE(FReplace.LoadFile(FCommand.Output(), file, u"r.txt", u" semicolon ", u""));
    EXPECT_EQ(FReplace.Replace(u"a"), u"b=c");
    EXPECT_EQ(FReplace.Replace(u"d\te"), u"f");

    TReplace tabs;
    EXPECT_TRUE(tabs.LoadFile(FCommand.Output(), file, u"r.txt", u"tab", u""));
    // Only the second line holds a TAB.
    EXPECT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.Replace(u"d"), u"e;f");

    TReplace equal;
    EXPECT_TRUE(equal.LoadFile(FCommand.Output(), file, u"r.txt", u"Equal", u""));
    EXPECT_EQ(equal.Replace(u"a;b"), u"c");
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
}

TEST_F(ReplaceFileTest, TheCodingComesFromTheValueOrTheByteOrderMark) {
    // "ä=ö" in windows-1252, in UTF-8 and in UTF-16 LE with its mark.
    const TString ansi = Write("ansi.txt", "\xE4=\xF6\n");
    const TString utf8 = Write("utf8.txt", "\xC3\xA4=\xC3\xB6\n");
    // The length is passed because the zero bytes would end a C string early: two bytes of mark
    // and three characters of two bytes make 8.
    const TString utf16 = Write("utf16.txt", std::string("\xFF\xFE\xE4\0=\0\xF6\0", 8));
    struct TCase {
        TString File;
        TStringView Coding;
    };
    // An empty value reads a file without a mark as windows-1252. A mark decides even against the
    // value, as the last case shows with ANSI for a UTF-16 file.
    const TCase cases[] = {
        {ansi, u""}, {ansi, u"ansi"}, {utf8, u"utf-8"}, {utf16, u""}, {utf16, u"AUTOMATIC"}, {utf16, u"ANSI"},
    };
    for (const TCase& c : cases) {
        // A table kept from the case before would already hold the right pair and hide a wrong
        // reading.
        TReplace replace;
        EXPECT_TRUE(replace.LoadFile(FCommand.Output(), c.File, u"r.txt", u"", c.Coding)) << StrToUtf8(c.Coding);
        EXPECT_EQ(replace.GetItem(0), (TReplaceItem{u"ä", u"ö"})) << StrToUtf8(c.File) << StrToUtf8(c.Coding);
    }
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
}

// The file is looked at before the values: the first case has a bad separator and a bad coding
// too, yet only the missing file is reported. A directory counts as not found.
TEST_F(ReplaceFileTest, RefusedFilesAndValuesStopTheLoad) {
    const TString file = Write("r.txt", "a=b\n");
    struct TCase {
        TString File;
        TStringView Separator;
        TStringView Coding;
        TStringList Output;
    };
    const TString missing = Utf8ToStr((FRoot / "missing.txt").string());
    const TString directory = Utf8ToStr(FRoot.string());
    // Bad values are shown trimmed and in upper case. The separator has to be a word, so the sign
    // itself is refused, and ReplaceSeparator== is the name, an equal sign and the value.
    const TCase cases[] = {
        // The answers name the file as the caller shows it, not by its path.
        {missing, u"=", u"bad", {u"Error: Replace file not found.", u"File=shown.txt"}},
        {directory, u"", u"", {u"Error: Replace file not found.", u"File=shown.txt"}},
        {file, u" = ", u"", {u"Error: Invalid separator.", u"ReplaceSeparator=="}},
        {file, u"colon", u"", {u"Error: Invalid separator.", u"ReplaceSeparator=COLON"}},
        {file, u"", u" utf32 ", {u"Error: Invalid coding.", u"Coding=UTF32"}},
    };
    for (const TCase& c : cases) {
        TReplaceCommand command;
        TReplace replace;
        EXPECT_FALSE(replace.LoadFile(command.Output(), c.File, u"shown.txt", c.Separator, c.Coding))
            << StrToUtf8(c.File);
        EXPECT_EQ(command.Output().Lines(), c.Output) << StrToUtf8(c.File);
        EXPECT_EQ(replace.Count(), 0);
    }
}

TEST_F(ReplaceFileTest, BackslashesInThePathAreSeparators) {
    Write("r.txt", "a=b\n");
    TString file = Utf8ToStr((FRoot / "r.txt").string());
    // A backslash is an ordinary character in a POSIX file name, so LoadFile has to turn it back
    // into a slash to find the file.
    std::replace(file.begin(), file.end(), u'/', u'\\');
    EXPECT_TRUE(FReplace.LoadFile(FCommand.Output(), file, u"r.txt", u"", u""));
    EXPECT_EQ(FReplace.Replace(u"a"), u"b");
}

TEST_F(ReplaceFileTest, AFileThatCannotBeOpenedIsAReadingError) {
    // A socket exists and is no directory, but cannot be opened as a file.
    const fs::path path = FRoot / "socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array and strcpy checks no bounds. The strict comparison leaves
    // room for the closing zero.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    // Binding is what creates the entry in the file system that LoadFile then meets.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const TString file = Utf8ToStr(path.string());
    EXPECT_FALSE(FReplace.LoadFile(FCommand.Output(), file, u"socket", u"", u"UTF8"));
    ::close(fd);
    // On Linux, opening a socket by its path fails with ENXIO; the Message line carries the
    // system's text for it.
    EXPECT_THAT(FCommand.Output().Lines(),
                ElementsAre(u"Error: Reading file.", u"File=socket", u"Message=No such device or address"));
}

}  // namespace
}  // namespace molvex

/*
 * Runs the file helpers against a real directory tree on disk. The fixture gives each of its tests
 * a root directory, which is deleted again after the test. Tests build their input and check the
 * outcome through std::filesystem and plain streams, so a helper under test is not used to judge
 * itself. At yields a native path for those checks, while Path yields the same place as the
 * TString the helpers take. The UtilFileNameTest cases work on text alone and need no disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace std::string_literals;

class UtilFileTest : public ::testing::Test {
protected:
    // TearDown deletes everything below FRoot, so this must name a directory that nothing else
    // uses.
    void SetUp() override { FRoot = test::MakeTempDir("UtilFileTest"); }
    void TearDown() override {
        // The error_code overload does not throw for file system errors, so a failed cleanup does
        // not fail a test that passed.
        std::error_code error;
        fs::remove_all(FRoot, error);
    }

    // The argument must be relative, since operator/ drops FRoot when the right side is absolute.
    // An empty string gives the root itself with a trailing slash, which is what Path("") passes
    // to the helpers.
    fs::path At(const std::string& relative) const { return FRoot / relative; }
    TString Path(const std::string& relative) const { return Utf8ToStr(At(relative).string()); }
    // Makes missing parent directories and replaces old content. The stream is a temporary that
    // closes at the end of its statement, so the bytes are written out before the test calls a
    // helper.
    void Write(const std::string& relative, const std::string& content) const {
        fs::create_directories(At(relative).parent_path());
        std::ofstream(At(relative), std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // proves that the file is there.
    std::string Read(const std::string& relative) const {
        std::ifstream in(At(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Looks at a link itself rather than its target. A plain fs::exists would follow the link and
    // report a dangling one as absent.
    bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(At(relative))); }

    fs::path FRoot;
};

// A blank becomes "_", while hyphens, points, brackets and tabs vanish, so different texts can end
// up with the same name. ß is 223, between the two ranges, and is kept all the same, whereas its
// neighbours Þ (222) and à (224) go.
TEST(UtilFileNameTest, CleanNameKeepsLettersDigitsAndTheLatin1Ranges) {
    struct TCase {
        std::u16string_view Text;
        std::u16string_view Expected;
    };
    const TCase cases[] = {
        {u"Sales Plan (2024)", u"Sales_Plan_2024"},
        {u"Äpfel-Öl ß", u"ÄpfelÖl_ß"},
        // 196-220 and 228-252 take the signs between the letters; their neighbours go.
        {u"ÃÄ×ÜÝÞßàäé÷üý", u"Ä×Üßäé÷ü"},
        {u"a€Āb\tc.txt", u"abctxt"},
        {u"", u""},
    };
    for (const TCase& c : cases) EXPECT_EQ(FileCleanName(c.Text), c.Expected) << StrToUtf8(c.Text);
}

// Mixed input is allowed: separators already in the wanted form pass through unchanged.
TEST(UtilFileNameTest, SeparatorsConvertBothWays) {
    EXPECT_EQ(FileToSlash(u"C:\\data\\db/x"), u"C:/data/db/x");
    EXPECT_EQ(FileToBackslash(u"data/db\\x"), u"data\\db\\x");
    EXPECT_EQ(FileAllMask(), u"*.*");
}

TEST_F(UtilFileTest, EncodingComesFromTheByteOrderMark) {
    Write("utf8.txt", "\xEF\xBB\xBFname");
    // The s suffix keeps the zero byte. Built from a plain literal, the string would end before
    // it, leaving three bytes here and only the two-byte mark in be.txt.
    Write("le.txt", "\xFF\xFEn\0"s);
    Write("be.txt", "\xFE\xFF\0n"s);
    Write("plain.txt", "plain ASCII");
    // A mark counts only at the very start of the file, so this one is ordinary content.
    Write("late.txt", "x\xEF\xBB\xBF");
    Write("empty.txt", "");
    EXPECT_EQ(FileEncoding(Path("utf8.txt")), TTextEncoding::teUtf8);
    EXPECT_EQ(FileEncoding(Path("le.txt")), TTextEncoding::teUtf16LE);
    EXPECT_EQ(FileEncoding(Path("be.txt")), TTextEncoding::teUtf16BE);
    EXPECT_EQ(FileEncoding(Path("plain.txt")), TTextEncoding::teAnsi);
    EXPECT_EQ(FileEncoding(Path("late.txt")), TTextEncoding::teAnsi);
    EXPECT_EQ(FileEncoding(Path("empty.txt")), TTextEncoding::teAnsi);
    // Only a path that does not exist gives nullopt; an existing one without a mark, even an empty
    // file, falls back to teAnsi.
    EXPECT_EQ(FileEncoding(Path("missing.txt")), std::nullopt);
    // A directory exists but cannot be read as a file.
    EXPECT_EQ(FileEncoding(Utf8ToStr(FRoot.string())), TTextEncoding::teAnsi);
}

// The third argument of FileCopy permits overwriting, the fourth deletes the source after the
// copy.
TEST_F(UtilFileTest, CopyRefusesAnExistingDestinationUnlessOverwriting) {
    Write("a.txt", "source");
    // Longer than the new content on purpose: 23 bytes against 6, so a copy that failed to
    // truncate would leave a visible tail.
    Write("b.txt", "old destination content");
    EXPECT_FALSE(FileCopy(Path("a.txt"), Path("b.txt"), false, false));
    EXPECT_EQ(Read("a.txt"), "source");
    EXPECT_EQ(Read("b.txt"), "old destination content");

    EXPECT_TRUE(FileCopy(Path("a.txt"), Path("b.txt"), true, false));
    EXPECT_EQ(Read("a.txt"), "source");
    EXPECT_EQ(Read("b.txt"), "source");

    // A directory in the way is not deleted, even with overwrite.
    fs::create_directory(At("dir"));
    EXPECT_FALSE(FileCopy(Path("a.txt"), Path("dir"), true, false));
    // A missing source must be noticed before the destination is created, or an empty c.txt would
    // remain.
    EXPECT_FALSE(FileCopy(Path("missing.txt"), Path("c.txt"), true, false));
    EXPECT_FALSE(Exists("c.txt"));
}

TEST_F(UtilFileTest, CopyOntoItselfIsDoneWithoutTouchingTheFile) {
    Write("sub/a.txt", "keep");
    // This succeeds although overwriting is off and the destination exists, so the test for the
    // same file has to come before that refusal. The delete flag is set as well: acting on it
    // would destroy the only copy.
    EXPECT_TRUE(FileCopy(Path("sub/a.txt"), Path("sub/a.txt"), false, true));
    // The same file by another spelling: backslashes, "..", a trailing blank.
    EXPECT_TRUE(FileCopy(Path("sub/a.txt"), Path("sub\\..\\sub\\a.txt") + u" ", true, true));
    EXPECT_EQ(Read("sub/a.txt"), "keep");
}

TEST_F(UtilFileTest, CopyMovesLargeFilesWholeAndDeletesTheSource) {
    // Larger than two copy blocks and not a multiple of one.
    std::string content;
    // Running numbers make the blocks differ, so a lost, repeated or swapped block shows up in the
    // comparison. The loop ends after 373015, at 2,500,002 bytes.
    for (int i = 0; content.size() < 2500000; ++i) content += std::to_string(i) + ",";
    Write("big.bin", content);
    EXPECT_TRUE(FileCopy(Path("big.bin"), Path("moved.bin"), false, true));
    EXPECT_FALSE(Exists("big.bin"));
    EXPECT_EQ(Read("moved.bin"), content);
}

// The destination becomes a mirror of the source, not a merge: old files go at every level, while
// hidden files and empty directories are carried over.
TEST_F(UtilFileTest, CopyDirectoryReplacesTheOldDestination) {
    Write("src/a.txt", "a");
    Write("src/.hidden", "h");
    Write("src/sub/b.txt", "b");
    Write("src/sub/deeper/c.txt", "c");
    fs::create_directories(At("src/empty"));
    Write("dst/old.txt", "old");
    Write("dst/sub/old.txt", "old");

    EXPECT_TRUE(FileCopyDirectory(Path("src"), Path("dst")));
    EXPECT_FALSE(Exists("dst/old.txt"));
    EXPECT_FALSE(Exists("dst/sub/old.txt"));
    EXPECT_EQ(Read("dst/a.txt"), "a");
    EXPECT_EQ(Read("dst/.hidden"), "h");
    EXPECT_EQ(Read("dst/sub/b.txt"), "b");
    EXPECT_EQ(Read("dst/sub/deeper/c.txt"), "c");
    EXPECT_TRUE(fs::is_directory(At("dst/empty")));
    EXPECT_EQ(Read("src/sub/deeper/c.txt"), "c");
}

TEST_F(UtilFileTest, CreateDirectoryMakesOnlyTheOwnersDirectories) {
    // The mask is cleared so that the permissions seen below come from the function. With a mask
    // of 077, a directory requested as 0777 would also end up as 0700 and pass. The mask belongs
    // to the whole process, so it is put back after the calls.
    const mode_t umask = ::umask(0);
    Write("file", "in the way");
    EXPECT_TRUE(FileCreateDirectory(Path("one"), false));
    // Without its parents nothing is made.
    EXPECT_FALSE(FileCreateDirectory(Path("two/levels"), false));
    EXPECT_FALSE(Exists("two"));
    EXPECT_TRUE(FileCreateDirectory(Path("two/levels/"), true));
    // A directory that is already there counts as success, but a plain file of that name, or one
    // in the middle of the path, does not.
    EXPECT_TRUE(FileCreateDirectory(Path("two/levels"), false));
    EXPECT_FALSE(FileCreateDirectory(Path("file"), true));
    EXPECT_FALSE(FileCreateDirectory(Path("file/below"), true));
    ::umask(umask);
    // The parent "two", made along the way, must be as private as the directory asked for.
    for (const char* made : {"one", "two", "two/levels"})
        EXPECT_EQ(fs::status(At(made)).permissions() & fs::perms::all, fs::perms::owner_all) << made;
}

TEST_F(UtilFileTest, CopyDirectoryFailsOnAFileThatCannotBeRead) {
    Write("src/a.txt", "a");
    Write("src/sub/b.txt", "b");
    // Root reads every file whatever its mode bits, so the unreadable file is a link whose target
    // is gone: opening it fails with ENOENT for any user.
    fs::create_symlink(At("gone.txt"), At("src/sub/c.txt"));
    EXPECT_FALSE(FileCopyDirectory(Path("src"), Path("dst")));
    // What was copied before the failure stays.
    EXPECT_EQ(Read("dst/a.txt"), "a");
    // Both files must be copied before sub/c.txt ends the run. The file system promises no order
    // of entries, so the copy cannot lean on the order it happens to get.
    EXPECT_EQ(Read("dst/sub/b.txt"), "b");
}

TEST_F(UtilFileTest, CopyDirectoryCasesThatCopyNothing) {
    Write("src/a.txt", "a");
    Write("dst/keep.txt", "keep");
    // Source and destination are the same directory despite the slash. Clearing the destination
    // first would delete the source.
    EXPECT_TRUE(FileCopyDirectory(Path("src"), Path("src/")));
    // The source is checked before the old destination is removed, which is why keep.txt survives.
    EXPECT_FALSE(FileCopyDirectory(Path("missing"), Path("dst")));
    EXPECT_EQ(Read("dst/keep.txt"), "keep");
    // Missing parents of the destination are not created.
    EXPECT_FALSE(FileCopyDirectory(Path("src"), Path("no/parent")));
    // A tree copied into itself, or over a directory that holds the source, would destroy it.
    EXPECT_FALSE(FileCopyDirectory(Path("src"), Path("src/inner")));
    EXPECT_FALSE(FileCopyDirectory(Path("src"), Utf8ToStr(FRoot.string())));
    EXPECT_EQ(Read("src/a.txt"), "a");
    EXPECT_FALSE(Exists("src/inner"));
}

// Followed blindly, src/sub/loop leads to src/sub/loop/sub/loop and so on. The call has to end and
// report failure; what dst holds by then is left open.
TEST_F(UtilFileTest, CopyDirectoryStopsAtALinkBackIntoTheTree) {
    Write("src/sub/a.txt", "a");
    fs::create_directory_symlink(At("src"), At("src/sub/loop"));
    EXPECT_FALSE(FileCopyDirectory(Path("src"), Path("dst")));
}

TEST_F(UtilFileTest, ListMatchesPlainFilesByMask) {
    for (const char* name : {"5.tdat", "6.tdat", "5.temp", "noext", "15.tdat", ".hidden.tdat", "x.TDAT"}) {
        Write(name, "");
    }
    // Its name fits several masks, yet a directory is never listed.
    fs::create_directory(At("7.tdat"));
    struct TCase {
        std::u16string_view Mask;
        TStringList Expected;
    };
    // The order is part of the expectation: names sort as text, so "15.tdat" precedes "5.tdat".
    // "*.*" and "noext.*" also match a name without a point. Matching respects case, so "*.tdat"
    // misses "x.TDAT", and the hidden file appears under no mask.
    const TCase cases[] = {
        {u"*.*", {u"15.tdat", u"5.tdat", u"5.temp", u"6.tdat", u"noext", u"x.TDAT"}},
        {u"*.tdat", {u"15.tdat", u"5.tdat", u"6.tdat"}},
        {u"?.tdat", {u"5.tdat", u"6.tdat"}},
        {u"5.*", {u"5.tdat", u"5.temp"}},
        {u"*5*", {u"15.tdat", u"5.tdat", u"5.temp"}},
        {u"noext.*", {u"noext"}},
        {u"*.t*t", {u"15.tdat", u"5.tdat", u"6.tdat"}},
        {u"*.TEMP", {}},
    };
    for (const TCase& c : cases) {
        TStringList list;
        FileList(list, Path(""), c.Mask, true, false);
        EXPECT_EQ(list, c.Expected) << StrToUtf8(c.Mask);
    }
}

TEST_F(UtilFileTest, ListAppendsOrClearsAndAddsThePath) {
    Write("d/a.txt", "");
    TStringList list = {u"first"};
    FileList(list, Path("d"), u"*.txt", false, true);
    EXPECT_THAT(list, ElementsAre(u"first", Path("d") + u"/a.txt"));
    // The trailing slash must not be doubled in the joined path.
    FileList(list, Path("d/"), u"*.txt", true, true);
    EXPECT_THAT(list, ElementsAre(Path("d") + u"/a.txt"));
    // A missing directory still clears the list, so no entries of an earlier call remain.
    FileList(list, Path("missing"), u"*.*", true, false);
    EXPECT_THAT(list, IsEmpty());
}

// Hidden files count here although FileList skips them, so a directory with an empty listing need
// not be empty.
TEST_F(UtilFileTest, DirectoryEmptyCountsEveryEntry) {
    EXPECT_TRUE(FileIsDirectoryEmpty(Path("missing")));
    fs::create_directory(At("d"));
    EXPECT_TRUE(FileIsDirectoryEmpty(Path("d")));
    Write("d/.hidden", "");
    EXPECT_FALSE(FileIsDirectoryEmpty(Path("d")));
}

TEST_F(UtilFileTest, DeleteByMaskLeavesDirectoriesAndHiddenFiles) {
    for (const char* name : {"1.tdat", "2.tdat", "1.temp", "noext", ".keep.tdat", "sub/3.tdat"}) Write(name, "");
    FileDeleteExt(Path(""), u"tdat");
    EXPECT_FALSE(Exists("1.tdat"));
    EXPECT_FALSE(Exists("2.tdat"));
    EXPECT_TRUE(Exists("1.temp"));
    EXPECT_TRUE(Exists(".keep.tdat"));
    EXPECT_TRUE(Exists("sub/3.tdat"));

    // Even deleting everything spares hidden files and subdirectories.
    FileDeleteAll(Path(""));
    EXPECT_FALSE(Exists("1.temp"));
    EXPECT_FALSE(Exists("noext"));
    EXPECT_TRUE(Exists(".keep.tdat"));
    EXPECT_TRUE(Exists("sub/3.tdat"));

    FileDeleteMask(Path("missing"), u"*.*");
}

TEST_F(UtilFileTest, DeleteDirectoryRemovesTheTreeButNotWhatLinksPointTo) {
    EXPECT_TRUE(FileDeleteDirectory(Path("missing")));
    Write("tree/a.txt", "");
    Write("tree/.hidden/b.txt", "");
    Write("outside/keep.txt", "keep");
    fs::create_directory_symlink(At("outside"), At("tree/link"));
    // Here the path handed over is itself a link: the link goes, its target stays.
    fs::create_directory_symlink(At("outside"), At("toplink"));

    EXPECT_TRUE(FileDeleteDirectory(Path("tree")));
    EXPECT_FALSE(Exists("tree"));
    EXPECT_TRUE(FileDeleteDirectory(Path("toplink")));
    EXPECT_FALSE(Exists("toplink"));
    EXPECT_EQ(Read("outside/keep.txt"), "keep");
}

TEST_F(UtilFileTest, RenameExtDoesNotReplaceAnExistingFile) {
    Write("5.temp", "new five");
    Write("5.tdat", "old five");
    Write("6.temp", "new six");
    // Only the last extension is exchanged, giving a.b.tdat.
    Write("a.b.temp", "dotted");
    FileRenameExt(Path(""), u"temp", u"tdat");
    EXPECT_EQ(Read("5.temp"), "new five");
    EXPECT_EQ(Read("5.tdat"), "old five");
    EXPECT_FALSE(Exists("6.temp"));
    EXPECT_EQ(Read("6.tdat"), "new six");
    EXPECT_EQ(Read("a.b.tdat"), "dotted");
}

// The .temp files are the complete new set. 1 and 2 take over their .tdat names, and 3.tdat,
// having no 3.temp, is an orphan and is deleted; other extensions are left alone.
TEST_F(UtilFileTest, ReplaceExtReplacesAndDeletesOrphans) {
    Write("1.temp", "new one");
    Write("1.tdat", "old one");
    Write("2.temp", "new two");
    Write("3.tdat", "gone object");
    Write("3.txt", "other");
    TStringList failures;
    EXPECT_TRUE(FileReplaceExt(Path(""), u"temp", u"tdat", failures));
    EXPECT_THAT(failures, IsEmpty());
    EXPECT_EQ(Read("1.tdat"), "new one");
    EXPECT_EQ(Read("2.tdat"), "new two");
    EXPECT_FALSE(Exists("1.temp"));
    EXPECT_FALSE(Exists("2.temp"));
    EXPECT_FALSE(Exists("3.tdat"));
    EXPECT_EQ(Read("3.txt"), "other");
}

TEST_F(UtilFileTest, ReplaceExtReportsAFailedRenameAndDeletesNothing) {
    Write("1.temp", "new one");
    Write("2.temp", "new two");
    // A non-empty directory on the target name makes the rename fail for any user, root included.
    Write("2.tdat/inside", "in the way");
    Write("3.tdat", "gone object");
    TStringList failures;
    EXPECT_FALSE(FileReplaceExt(Path(""), u"temp", u"tdat", failures));
    // ASSERT rather than EXPECT, because failures[0] below must not be read from an empty list.
    ASSERT_EQ(failures.size(), 1u);
    const std::string failure = StrToUtf8(failures[0]);
    EXPECT_THAT(failure, HasSubstr(At("2.temp").string()));
    EXPECT_THAT(failure, HasSubstr("Is a directory"));
    EXPECT_EQ(Read("2.temp"), "new two");
    // Orphans are deleted only if the renames succeeded; otherwise old data would be lost without
    // its replacement in place.
    EXPECT_EQ(Read("3.tdat"), "gone object");
}

TEST_F(UtilFileTest, SamePathResolvesSpellingsButKeepsCase) {
    Write("dir/file.txt", "");
    fs::create_directory_symlink(At("dir"), At("link"));
    EXPECT_TRUE(StrSamePath(Path("dir/file.txt"), u"  " + Path("dir\\.\\file.txt") + u" "));
    EXPECT_TRUE(StrSamePath(Path("dir"), Path("dir/")));
    EXPECT_TRUE(StrSamePath(Path("link/file.txt"), Path("dir/file.txt")));
    // Neither path exists on disk, so the comparison cannot depend on the system resolving them.
    EXPECT_TRUE(StrSamePath(Path("dir/new/x"), Path("dir/new/../new/x")));
    EXPECT_FALSE(StrSamePath(Path("dir/file.txt"), Path("dir/FILE.txt")));
    EXPECT_FALSE(StrSamePath(Path("dir/a"), Path("dir/b")));
}

}  // namespace
}  // namespace molvex

/*
 * Checks the file system interface in a fresh temporary directory for each test, both on the real
 * POSIX implementation and on TFaultFileSystem, which works on real files but can run out of
 * space, fail an append or simulate a crash. Put and Content go around the interface with standard
 * streams, so what it does is set up and judged independently. The crash tests pin down what
 * lasts: file bytes after Sync, and renames after SyncDirectory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and removes it with all its content afterwards, so file
// names can be reused between tests.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { FDir = test::MakeTempDir("filesystem"); }
    void TearDown() override { fs::remove_all(FDir); }

    TString Path(const std::string& name) const { return Utf8ToStr((FDir / name).string()); }
    // A file that cannot be opened gives the same empty result as an empty file, so whether a file
    // exists has to be checked separately.
    std::string Content(const std::string& name) const {
        std::ifstream in(FDir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(FDir / name, std::ios::binary) << bytes;
    }
    // Writes the file through fileSystem, synced or not, and closes it.
    static void Write(TFileSystem& fileSystem, const TString& path, const std::string& bytes, bool sync) {
        // The ASSERT macros return from this helper only. A calling test carries on after a
        // failure here, with the failure recorded.
        TString error;
        std::unique_ptr<TWritableFile> file = fileSystem.NewWritableFile(path, error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        ASSERT_TRUE(file->Append(bytes, error));
        if (sync) {
            ASSERT_TRUE(file->Sync(error));
        }
        ASSERT_TRUE(file->Close(error));
    }

    fs::path FDir;
};

TEST_F(FileSystemTest, WritesTruncateAndReadsSeeTheBytes) {
    TFileSystem& posix = PosixFileSystem();
    // Longer than the new content, so bytes left over from a missing truncation would show.
    Put("a.tdat", "old and longer content");
    Write(posix, Path("a.tdat"), "new", true);
    EXPECT_EQ(Content("a.tdat"), "new");

    TString error;
    std::unique_ptr<TReadableFile> file = posix.NewReadableFile(Path("a.tdat"), error);
    ASSERT_TRUE(file);
    char buffer[8];
    size_t got = 0;
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, got, error));
    EXPECT_EQ(std::string(buffer, got), "new");
    // The end of the file is a successful read of 0 bytes, not an error.
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, got, error));
    EXPECT_EQ(got, 0u);
}

TEST_F(FileSystemTest, FailuresToCreateOrOpenNameThePathAndTheReason) {
    TFileSystem& posix = PosixFileSystem();
    TString error;
    // A backslash path is taken with "/".
    TString missing = Path("missing") + u"\\x.temp";
    EXPECT_FALSE(posix.NewWritableFile(missing, error));
    EXPECT_EQ(error, u"Cannot create file \"" + Path("missing/x.temp") + u"\". No such file or directory");
    EXPECT_FALSE(posix.NewReadableFile(Path("none.tdat"), error));
    EXPECT_EQ(error, u"Cannot open file \"" + Path("none.tdat") + u"\". No such file or directory");
    fs::create_directory(FDir / "folder");
    // On POSIX a plain open for reading succeeds on a directory, so this refusal needs a check
    // beyond the result of open.
    EXPECT_FALSE(posix.NewReadableFile(Path("folder"), error));
    EXPECT_EQ(error, u"Cannot open file \"" + Path("folder") + u"\". Is a directory");
    // The reason alone, for answers that name the file themselves.
    EXPECT_EQ(FileErrorReason(error), u"Is a directory");
    // Text that names no file comes back whole.
    EXPECT_EQ(FileErrorReason(u"Input/output error"), u"Input/output error");
}

TEST_F(FileSystemTest, ANewFileIsTheOwnersAloneWhateverTheUmask) {
    // With a umask of 0 no permission bits are filtered out, so the mode seen below is the one the
    // file system itself asked for. The umask belongs to the whole process and is put back after
    // the writes.
    const mode_t umask = ::umask(0);
    Write(PosixFileSystem(), Path("new.tdat"), "x", false);
    Put("old.txt", "shared");
    fs::permissions(FDir / "old.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    Write(PosixFileSystem(), Path("old.txt"), "y", false);
    ::umask(umask);
    // Masking with all leaves the nine read, write and execute bits and drops special ones such as
    // set-group-ID.
    EXPECT_EQ(fs::status(FDir / "new.tdat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A file that was there is the owner's to set up.
    EXPECT_EQ(fs::status(FDir / "old.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    EXPECT_EQ(Content("old.txt"), "y");
}

TEST_F(FileSystemTest, AFileBeingWrittenIsNeitherWrittenNorReadByOthers) {
    TFileSystem& posix = PosixFileSystem();
    TString error;
    std::unique_ptr<TWritableFile> writer = posix.NewWritableFile(Path("a.temp"), error);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Append("kept", error));
    // Both opens are in one process, so the exclusion has to hold between open files and not just
    // between processes. The refused open must not truncate before it finds the file taken, or
    // "kept" would be lost.
    EXPECT_FALSE(posix.NewWritableFile(Path("a.temp"), error));
    EXPECT_EQ(error, u"Cannot create file \"" + Path("a.temp") + u"\". Resource temporarily unavailable");
    EXPECT_FALSE(posix.NewReadableFile(Path("a.temp"), error));
    ASSERT_TRUE(writer->Close(error));
    EXPECT_EQ(Content("a.temp"), "kept");
    // Readers share the file with each other but keep writers out.
    std::unique_ptr<TReadableFile> reader1 = posix.NewReadableFile(Path("a.temp"), error);
    // Both readers stay open to the end of the test, so the writer below is refused while they
    // hold the file.
    std::unique_ptr<TReadableFile> reader2 = posix.NewReadableFile(Path("a.temp"), error);
    EXPECT_TRUE(reader1 && reader2);
    EXPECT_FALSE(posix.NewWritableFile(Path("a.temp"), error));
    EXPECT_EQ(Content("a.temp"), "kept");
}

TEST_F(FileSystemTest, DeleteRenameAndExists) {
    TFileSystem& posix = PosixFileSystem();
    TString error;
    Put("a.temp", "new");
    Put("a.tdat", "old");
    EXPECT_TRUE(posix.FileExists(Path("a.temp")));
    // Renaming onto an existing file replaces it, which lets a finished temporary file take the
    // place of the old one in one step.
    ASSERT_TRUE(posix.RenameFile(Path("a.temp"), Path("a.tdat"), error));
    EXPECT_FALSE(posix.FileExists(Path("a.temp")));
    EXPECT_EQ(Content("a.tdat"), "new");
    ASSERT_TRUE(posix.SyncDirectory(Utf8ToStr(FDir.string()), error));
    ASSERT_TRUE(posix.DeleteFile(Path("a.tdat"), error));
    EXPECT_FALSE(posix.FileExists(Path("a.tdat")));
    // Deleting a file that is already gone counts as success, so callers need not check first.
    EXPECT_TRUE(posix.DeleteFile(Path("a.tdat"), error));
    EXPECT_FALSE(posix.RenameFile(Path("a.temp"), Path("b.tdat"), error));
    // Unlike the errors for create and open, this one is the reason alone, without a path.
    EXPECT_EQ(error, u"No such file or directory");
}

// The operating system's own call, and what a file system that does not have one inherits.
TEST_F(FileSystemTest, AnExclusiveFileIsOnlyEverANewOne) {
    test::TFaultFileSystem fault;
    // The cast gives both list elements the type TFileSystem*; with two different pointer types
    // the list would not compile.
    for (TFileSystem* fileSystem : {&PosixFileSystem(), static_cast<TFileSystem*>(&fault)}) {
        SCOPED_TRACE(fileSystem == &fault ? "inherited" : "posix");
        // Clears what the first pass left, since its new.tdat would make the second pass fail as
        // already existing.
        fs::remove_all(FDir);
        fs::create_directory(FDir);
        Put("old.tdat", "old");
        TString error;
        bool exists = false;
        EXPECT_FALSE(fileSystem->NewExclusiveFile(Path("old.tdat"), exists, error));
        // The flag tells a name that is taken from other failures, so a caller can try another
        // name in the first case and give up in the second.
        EXPECT_TRUE(exists);
        EXPECT_EQ(error, u"");
        EXPECT_EQ(Content("old.tdat"), "old");

        const TString missing = Path("missing/x.temp");
        EXPECT_FALSE(fileSystem->NewExclusiveFile(missing, exists, error));
        // Still true from the call before, so the call has to reset it and not just set it when
        // the file exists.
        EXPECT_FALSE(exists);
        EXPECT_EQ(error, u"Cannot create file \"" + missing + u"\". No such file or directory");

        // A umask that would leave the owner no write is no matter either.
        const mode_t umask = ::umask(0277);
        // Under umask 0277 a file requested with 0600 would come out as 0400. The 0600 expected
        // below therefore cannot be left to the mode given at creation.
        std::unique_ptr<TWritableFile> file = fileSystem->NewExclusiveFile(Path("new.tdat"), exists, error);
        ::umask(umask);
        ASSERT_TRUE(file) << StrToUtf8(error);
        EXPECT_FALSE(exists);
        ASSERT_TRUE(file->Append("new", error));
        ASSERT_TRUE(file->Close(error));
        EXPECT_EQ(Content("new.tdat"), "new");
        EXPECT_EQ(fs::status(FDir / "new.tdat").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(FileSystemTest, TheProcessWideFileSystemCanBeReplacedAndRestored) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    {
        // The replacement lasts as long as scope does; the test keeps its own shared pointer, so
        // fault is still alive after the block.
        test::TFileSystemScope scope(fault);
        EXPECT_EQ(&FileSystem(), fault.get());
    }
    EXPECT_EQ(&FileSystem(), &PosixFileSystem());
}

TEST_F(FileSystemTest, ACrashKeepsOnlySyncedBytes) {
    test::TFaultFileSystem fault;
    // Written past the fault file system, which therefore has nothing of it to undo in the crash.
    Put("before.tdat", "written before");
    Write(fault, Path("synced.tdat"), "synced", true);
    Write(fault, Path("unsynced.tdat"), "unsynced", false);
    {
        TString error;
        std::unique_ptr<TWritableFile> file = fault.NewWritableFile(Path("partly.tdat"), error);
        // The sync falls between the two appends, so only "first" is on record as lasting. Close
        // does not count as a sync.
        ASSERT_TRUE(file->Append("first", error) && file->Sync(error) && file->Append(" second", error));
        ASSERT_TRUE(file->Close(error));
    }
    EXPECT_EQ(Content("partly.tdat"), "first second");
    fault.SimulateCrash();
    EXPECT_EQ(Content("before.tdat"), "written before");
    // The directory was not synced, yet the new file stays: in this simulation a file's own Sync
    // is enough to keep it.
    EXPECT_EQ(Content("synced.tdat"), "synced");
    EXPECT_FALSE(fs::exists(FDir / "unsynced.tdat"));
    EXPECT_EQ(Content("partly.tdat"), "first");
}

TEST_F(FileSystemTest, ACrashUndoesRenamesWhoseDirectoryWasNotSynced) {
    test::TFaultFileSystem fault;
    TString error;
    Put("a.tdat", "old a");
    Put("b.tdat", "old b");
    Write(fault, Path("a.temp"), "new a", true);
    Write(fault, Path("b.temp"), "new b", true);
    ASSERT_TRUE(fault.RenameFile(Path("a.temp"), Path("a.tdat"), error));
    // Placed between the two renames, so it makes only the first one last. The trailing slash has
    // to be taken as the same directory.
    ASSERT_TRUE(fault.SyncDirectory(Utf8ToStr(FDir.string()) + u"/", error));
    ASSERT_TRUE(fault.RenameFile(Path("b.temp"), Path("b.tdat"), error));
    EXPECT_EQ(Content("b.tdat"), "new b");
    fault.SimulateCrash();
    EXPECT_EQ(Content("a.tdat"), "new a");
    EXPECT_FALSE(fs::exists(FDir / "a.temp"));
    // The undone rename brings back both names: the replaced file with its old content and the
    // temporary file with its synced bytes.
    EXPECT_EQ(Content("b.tdat"), "old b");
    EXPECT_EQ(Content("b.temp"), "new b");
}

TEST_F(FileSystemTest, AFullDiskTakesWhatFitsAndFailsTheWrite) {
    test::TFaultFileSystem fault;
    TString error;
    // "abcd" leaves room for 2 bytes, so "efgh" gets "ef" onto the disk and fails, and "i" then
    // finds no room at all. A failed append can thus leave part of its data behind.
    fault.SetSpaceLeft(6);
    std::unique_ptr<TWritableFile> file = fault.NewWritableFile(Path("a.temp"), error);
    ASSERT_TRUE(file->Append("abcd", error));
    EXPECT_FALSE(file->Append("efgh", error));
    EXPECT_EQ(error, u"No space left on device");
    EXPECT_FALSE(file->Append("i", error));
    ASSERT_TRUE(file->Close(error));
    EXPECT_EQ(Content("a.temp"), "abcdef");

    fault.SetSpaceLeft(1000);
    file = fault.NewWritableFile(Path("b.temp"), error);
    // Counts from this call, not from the appends made earlier in the test, and fails that one
    // append only: "two" leaves nothing behind and "three" goes through.
    fault.FailAppend(2);
    EXPECT_TRUE(file->Append("one", error));
    EXPECT_FALSE(file->Append("two", error));
    EXPECT_EQ(error, u"Input/output error");
    EXPECT_TRUE(file->Append("three", error));
    ASSERT_TRUE(file->Close(error));
    EXPECT_EQ(Content("b.temp"), "onethree");
}

}  // namespace
}  // namespace molvex

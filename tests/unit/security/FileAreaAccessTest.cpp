#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "foundation/FileSystem.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FileAreaWriter.h"
#include "support/TempDir.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

std::string AreaContent(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadAll(TReadableFile& file) {
    std::string bytes;
    char block[4096];
    size_t got = 0;
    TString error;
    while (file.Read(block, sizeof block, got, error) && got > 0) bytes.append(block, got);
    return bytes;
}

// A file area with good/x/f.txt ("inside") and top.txt, the link evil/x -> a directory outside
// holding f.txt ("OUTSIDE"), and shared -> good.
class FileAreaAccessTest : public ::testing::Test {
protected:
    fs::path Dir = test::MakeTempDir("FileAreaAccessTest");
    fs::path Area = Dir / "db" / "Files";
    fs::path Outside = Dir / "outside";
    std::unique_ptr<test::TTestSecurityDatabase> Db =
        std::make_unique<test::TTestSecurityDatabase>(Utf8ToStr((Dir / "db").string()));

    void SetUp() override {
        fs::create_directories(Area / "good" / "x");
        fs::create_directories(Area / "evil");
        fs::create_directories(Outside);
        std::ofstream(Area / "good" / "x" / "f.txt") << "inside";
        std::ofstream(Area / "top.txt") << "top";
        std::ofstream(Outside / "f.txt") << "OUTSIDE";
        fs::create_directory_symlink(Outside, Area / "evil" / "x");
        fs::create_directory_symlink(Area / "good", Area / "shared");
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Everything below the directory but the file f.txt, links not followed.
    int Others(const fs::path& directory) {
        int others = 0;
        for (const auto& entry : fs::recursive_directory_iterator(directory))
            if (entry.path().filename() != "f.txt") ++others;
        return others;
    }
};

TEST_F(FileAreaAccessTest, KeysTellWhereANameReallyLeads) {
    const TFileArea area(Db.get());
    ASSERT_TRUE(area.IsOpen());
    TString key;
    EXPECT_TRUE(area.EntryKey(u"shared\\x\\f.txt", key));
    EXPECT_EQ(key, u"good/x/f.txt");
    EXPECT_TRUE(area.EntryKey(u"shared", key));  // a link is keyed by its own place
    EXPECT_EQ(key, u"shared");
    EXPECT_FALSE(area.EntryKey(u"evil/x/f.txt", key));
    const TFileDescriptor found = area.Find(u"shared");
    ASSERT_TRUE(found.Valid());
    EXPECT_TRUE(area.KeyOf(found.Get(), key));
    EXPECT_EQ(key, u"good");

    TString error;
    std::unique_ptr<TReadableFile> file = area.OpenFile(u"shared/x/f.txt", key, error);
    ASSERT_TRUE(file) << StrToUtf8(error);
    EXPECT_EQ(key, u"good/x/f.txt");
    EXPECT_EQ(ReadAll(*file), "inside");
    EXPECT_FALSE(area.OpenFile(u"evil/x/f.txt", key, error));
    EXPECT_FALSE(area.OpenFile(u"good/x", key, error));
    EXPECT_FALSE(area.IsFile(u"evil/x/f.txt"));
    EXPECT_TRUE(area.Exists(u"evil/x"));
    EXPECT_FALSE(area.IsDirectory(u"evil/x"));
}

// The file goes to the folder its writer found, even when the name leads elsewhere by the time the
// file is put in place.
TEST_F(FileAreaAccessTest, AWriterPutsItsFileWhereItStarted) {
    const TFileArea area(Db.get());
    TFileAreaWriter writer;
    TString error;
    ASSERT_TRUE(writer.Open(area, u"good/x/new.txt", error)) << StrToUtf8(error);
    EXPECT_EQ(writer.Key(), u"good/x/new.txt");
    ASSERT_TRUE(writer.Write("new", error));
    fs::rename(Area / "good", Area / "moved");
    fs::rename(Area / "evil", Area / "good");
    EXPECT_EQ(writer.Key(), u"moved/x/new.txt");
    bool exists = false;
    ASSERT_TRUE(writer.Commit(false, exists, error)) << StrToUtf8(error);
    EXPECT_EQ(AreaContent(Area / "moved" / "x" / "new.txt"), "new");
    EXPECT_EQ(Others(Outside), 0);

    // Without overwrite a name that is taken stays as it is.
    ASSERT_TRUE(writer.Open(area, u"top.txt", error));
    ASSERT_TRUE(writer.Write("replaced", error));
    EXPECT_FALSE(writer.Commit(false, exists, error));
    EXPECT_TRUE(exists);
    EXPECT_EQ(AreaContent(Area / "top.txt"), "top");
    // A writer given up leaves nothing behind.
    ASSERT_TRUE(writer.Open(area, u"top.txt", error));
    writer.Discard();
    EXPECT_EQ(std::distance(fs::directory_iterator(Area), fs::directory_iterator()), 4);
    EXPECT_FALSE(writer.Open(area, u"good/x/new.txt", error));  // good/x leads out now
}

// Folders renamed round and round, with no lock at all, while names through them are read,
// written, copied, made and deleted: what each name leads to is resolved below the area in one
// step, so nothing outside is ever reached.
TEST_F(FileAreaAccessTest, RacingRenamesNeverLeadOutside) {
    std::atomic<bool> done{false};
    std::thread swapping([&] {
        for (int round = 0; round < 20000; ++round) {
            fs::rename(Area / "good", Area / "swap");
            fs::rename(Area / "evil", Area / "good");
            fs::rename(Area / "swap", Area / "evil");
        }
        done = true;
    });
    const TFileArea area(Db.get());
    int outsideHits = 0, rounds = 0;
    while (!done) {
        TString key, error;
        if (std::unique_ptr<TReadableFile> file = area.OpenFile(u"good/x/f.txt", key, error);
            file && ReadAll(*file) == "OUTSIDE")
            ++outsideHits;
        area.Replace(u"good/x/saved.txt", "saved", error);
        area.Copy(u"top.txt", u"good/x/copied.txt", true);
        area.CreateDirectory(u"good/x/made");
        area.DeleteFile(u"good/x/copied.txt");
        area.DeleteDirectory(u"good/x/made");
        ++rounds;
    }
    swapping.join();
    EXPECT_GT(rounds, 10);
    EXPECT_EQ(outsideHits, 0);
    EXPECT_EQ(Others(Outside), 0);
    EXPECT_EQ(AreaContent(Outside / "f.txt"), "OUTSIDE");
}

TEST_F(FileAreaAccessTest, OnlyWritersMakeAMissingArea) {
    fs::remove_all(Area);
    EXPECT_FALSE(TFileArea(Db.get()).IsOpen());
    EXPECT_FALSE(fs::exists(Area));
    const TFileArea area(Db.get(), true);
    ASSERT_TRUE(area.IsOpen());
    EXPECT_TRUE(fs::is_directory(Area));
    EXPECT_EQ(fs::status(Area).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(area.CreateDirectory(u"one"));
    EXPECT_FALSE(area.CreateDirectory(u"two/three"));  // one level only

    // Without a database, or without its directory, there is no area to make.
    EXPECT_FALSE(TFileArea(nullptr, true).IsOpen());
    fs::remove_all(Dir / "db");
    EXPECT_FALSE(TFileArea(Db.get(), true).IsOpen());
}

}  // namespace
}  // namespace molvex

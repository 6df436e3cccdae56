/*
 * Exercises walking the file area, working out the real key behind links, and replacing or
 * renaming files without losing data. The tree holds cycles and links that lead out, so a walk
 * ends only if it remembers which directories it has entered. Walk turns each visited entry into
 * one line of text, which lets a whole traversal, order included, be compared at once. The replace
 * test puts a file system that can fail on demand in place of the usual one and compares content
 * and directory listing after each fault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "security/UtilFileArea.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& path) {
    // A file that cannot be opened reads as empty text, so a missing file fails the comparison
    // with the expected content.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every name in the directory, hidden ones too.
std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes two listings comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// A file area holding Docs/plan.txt, Docs/Sub/deep.txt, top.txt and .hidden, with the links
// in -> Docs, Docs/Sub/back -> Docs and loop -> the area (two cycles), out -> a directory
// beside the database, dangling -> nothing and self -> itself.
class FileAreaWalkTest : public ::testing::Test {
protected:
    fs::path Dir = test::MakeTempDir("FileAreaWalkTest");
    fs::path Area = Dir / "db" / "Files";
    std::unique_ptr<test::TTestSecurityDatabase> Db =
        std::make_unique<test::TTestSecurityDatabase>(Utf8ToStr((Dir / "db").string()));

    void SetUp() override {
        fs::create_directories(Area / "Docs" / "Sub");
        fs::create_directories(Dir / "outside" / "deeper");
        std::ofstream(Area / "Docs" / "plan.txt") << "hello";
        std::ofstream(Area / "Docs" / "Sub" / "deep.txt") << "ab";
        std::ofstream(Area / "top.txt");
        std::ofstream(Area / ".hidden");
        std::ofstream(Dir / "outside" / "secret.txt") << "secret";
        fs::create_directory_symlink(Area / "Docs", Area / "in");
        // Closes a cycle: Docs/Sub/back leads to Docs, which holds Sub again. A walk that followed
        // every link would never come to an end.
        fs::create_directory_symlink(Area / "Docs", Area / "Docs" / "Sub" / "back");
        fs::create_directory_symlink(Area, Area / "loop");
        fs::create_directory_symlink(Dir / "outside", Area / "out");
        fs::create_symlink(Dir / "nowhere", Area / "dangling");
        fs::create_symlink(Area / "self", Area / "self");
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::vector<std::string> Walk(TStringView directory, bool subDirectories, int limit = 100) {
        std::vector<std::string> lines;
        // The fields of a line are level, D or F, name, file, parent, size and key. The default
        // limit of 100 also stops a walk caught in a cycle, which then fails the comparison
        // instead of running on.
        WalkFileArea(Db.get(), directory, subDirectories, [&](const TFileAreaEntry& e) {
            lines.push_back(StrToUtf8(IntToStr(e.Level) + u"|" + (e.Directory ? u"D" : u"F") + u"|" + e.Name + u"|" +
                                      e.File + u"|" + e.Parent + u"|" + IntToStr(e.Size) + u"|" + e.Key));
            // The entry is recorded before the limit is tested, so a limit of 2 yields exactly two
            // lines and the false returned with the second ends the walk.
            return static_cast<int>(lines.size()) < limit;
        });
        return lines;
    }
};

TEST_F(FileAreaWalkTest, WalkEntersEachDirectoryOnceAndNoLinkOut) {
    // back, in and loop are listed but not entered: each leads to a directory entered already.
    EXPECT_EQ(Walk(u"", true), (std::vector<std::string>{
                                   "1|D|Docs|Docs||0|Docs",
                                   "2|D|Sub|Docs\\Sub|Docs|0|Docs/Sub",
                                   "3|D|back|Docs\\Sub\\back|Sub|0|Docs/Sub/back",
                                   "3|F|deep.txt|Docs\\Sub\\deep.txt|Sub|2|Docs/Sub/deep.txt",
                                   "2|F|plan.txt|Docs\\plan.txt|Docs|5|Docs/plan.txt",
                                   "1|D|in|in||0|in",
                                   "1|D|loop|loop||0|loop",
                                   "1|F|top.txt|top.txt||0|top.txt",
                               }));
    // File and level count from the directory where the walk starts, while the key counts from the
    // area's root: Sub is at level 1 with the key Docs/Sub. Directories come before files, and
    // without subdirectories Sub is listed but not entered.
    EXPECT_EQ(Walk(u".\\Docs\\", false), (std::vector<std::string>{
                                             "1|D|Sub|Sub||0|Docs/Sub",
                                             "1|F|plan.txt|plan.txt||5|Docs/plan.txt",
                                         }));
    // Through a link inside the area: the names are those of the link's side.
    EXPECT_EQ(Walk(u"in/Sub", true), (std::vector<std::string>{
                                         "1|D|back|back||0|in/Sub/back",
                                         "2|D|Sub|back\\Sub|back|0|in/Sub/back/Sub",
                                         "2|F|plan.txt|back\\plan.txt|back|5|in/Sub/back/plan.txt",
                                         "1|F|deep.txt|deep.txt||2|in/Sub/deep.txt",
                                     }));
    EXPECT_EQ(Walk(u"", true, 2).size(), 2u);
    // A start that leads out, leads nowhere, is a file or holds a wildcard gives no entries at
    // all.
    for (const char16_t* nothing : {u"out", u"dangling", u"self", u"top.txt", u"missing", u"Docs/*.txt"})
        EXPECT_TRUE(Walk(nothing, true).empty()) << StrToUtf8(nothing);
}

TEST_F(FileAreaWalkTest, RealKeyFollowsLinksInsideTheArea) {
    EXPECT_EQ(FileAreaRealKey(Db.get(), u"in\\plan.txt"), u"Docs/plan.txt");
    // loop leads to the area and back to Docs, which leaves Docs/new.txt. The last name need not
    // exist, so a file about to be made has a key too.
    EXPECT_EQ(FileAreaRealKey(Db.get(), u"loop/Docs/Sub/back/new.txt"), u"Docs/new.txt");
    EXPECT_EQ(FileAreaRealKey(Db.get(), u"./Docs//plan.txt"), u"Docs/plan.txt");
    // The link leads to the area itself, whose key is empty.
    EXPECT_EQ(FileAreaRealKey(Db.get(), u"loop"), u"");
    // A link that leaves the area is not resolved; the name is kept, with its separators turned
    // into slashes.
    EXPECT_EQ(FileAreaRealKey(Db.get(), u"out\\secret.txt"), u"out/secret.txt");
    // This function gets no database, so it tidies the text alone: single dots, doubled separators
    // and a trailing one disappear, and links stay as named.
    EXPECT_EQ(FileAreaKey(u".\\Docs/./Sub\\"), u"Docs/Sub");
    EXPECT_EQ(FileAreaKey(u"\\"), u"");
}

TEST_F(FileAreaWalkTest, ReplaceLeavesTheOldFileWholeWhenAStepFails) {
    const fs::path plan = Area / "Docs" / "plan.txt";
    const TString path = Utf8ToStr(plan.string());
    const std::vector<std::string> before = Names(Area / "Docs");
    auto faults = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(faults);
    // One entry for each step of a replacement: create, append, sync, close and rename. Calling it
    // with false lifts the fault, so each round meets a single one. Appending takes a count and
    // not a switch, so a very large count serves as off.
    const std::vector<void (*)(test::TFaultFileSystem&, bool)> failures{
        [](test::TFaultFileSystem& f, bool on) { f.SetFailCreate(on); },
        [](test::TFaultFileSystem& f, bool on) { on ? f.FailAppend(1) : f.FailAppend(1000000); },
        [](test::TFaultFileSystem& f, bool on) { f.SetFailSync(on); },
        [](test::TFaultFileSystem& f, bool on) { f.SetFailClose(on); },
        [](test::TFaultFileSystem& f, bool on) { f.SetFailRename(on); },
    };
    for (size_t i = 0; i < failures.size(); ++i) {
        failures[i](*faults, true);
        TString error;
        EXPECT_FALSE(FileAreaReplace(path, "replaced", error)) << i;
        EXPECT_FALSE(error.empty()) << i;
        // Lifted before the next round, or a later step would never be reached because an earlier
        // one still fails.
        failures[i](*faults, false);
        EXPECT_EQ(Content(plan), "hello") << i;
        EXPECT_EQ(Names(Area / "Docs"), before) << i;  // no temporary file stays
    }

    TString error;
    // The failed rounds may have synced as well, so the count is taken here and only the
    // difference is checked.
    const int syncs = faults->SyncCount();
    ASSERT_TRUE(FileAreaReplace(path, "replaced", error)) << StrToUtf8(error);
    EXPECT_EQ(Content(plan), "replaced");
    EXPECT_EQ(Names(Area / "Docs"), before);
    // Synced before the rename, the directory after it: a crash now keeps the new content.
    EXPECT_EQ(faults->SyncCount(), syncs + 1);
    faults->SimulateCrash();
    EXPECT_EQ(Content(plan), "replaced");
}

TEST_F(FileAreaWalkTest, RenameNeverReplaces) {
    fs::create_directory(Area / "Empty");
    const TString docs = Utf8ToStr((Area / "Docs").string());
    TString error;
    // rename(2) alone would replace an empty directory or a file.
    EXPECT_FALSE(FileAreaRenameNew(docs, Utf8ToStr((Area / "Empty").string()), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(
        FileAreaRenameNew(Utf8ToStr((Area / "top.txt").string()), Utf8ToStr((Area / "Docs/plan.txt").string()), error));
    EXPECT_EQ(Content(Area / "Docs" / "plan.txt"), "hello");
    // A refused rename must keep the source too, not just the target.
    EXPECT_TRUE(fs::exists(Area / "top.txt"));
    // Archive is a free name, so the directory moves with its content and the old name is gone.
    EXPECT_TRUE(FileAreaRenameNew(docs, Utf8ToStr((Area / "Archive").string()), error));
    EXPECT_EQ(Content(Area / "Archive" / "plan.txt"), "hello");
    EXPECT_FALSE(fs::exists(Area / "Docs"));
}

}  // namespace
}  // namespace molvex

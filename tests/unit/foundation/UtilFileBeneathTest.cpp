#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// A root holding Docs/plan.txt, Docs/Sub/deep.txt and top.txt, beside a directory outside with
// secret.txt, and links of every kind: in -> <root>/Docs and abs.txt -> <root>/top.txt (absolute,
// inside), rel -> Docs/Sub and Docs/Sub/back -> .. (relative, inside), out -> <outside> and
// outrel -> ../outside (leading out), up -> .. (the root's parent), dangling -> <root>/nowhere,
// loop -> itself; viaalias and outalias lead to Docs and outside by way of a link to the
// directory above the root.
class UtilFileBeneathTest : public ::testing::Test {
protected:
    fs::path Dir = test::MakeTempDir("UtilFileBeneathTest");
    fs::path Root = fs::canonical(Dir) / "root";
    fs::path Outside = fs::canonical(Dir) / "outside";
    TFileDescriptor RootFd;

    void SetUp() override {
        fs::create_directories(Root / "Docs" / "Sub");
        fs::create_directories(Outside);
        std::ofstream(Root / "Docs" / "plan.txt") << "hello";
        std::ofstream(Root / "Docs" / "Sub" / "deep.txt") << "deep";
        std::ofstream(Root / "top.txt") << "top";
        std::ofstream(Outside / "secret.txt") << "secret";
        fs::create_directory_symlink(Root / "Docs", Root / "in");
        fs::create_symlink(Root / "top.txt", Root / "abs.txt");
        fs::create_directory_symlink("Docs/Sub", Root / "rel");
        fs::create_directory_symlink("..", Root / "Docs" / "Sub" / "back");
        fs::create_directory_symlink(Outside, Root / "out");
        fs::create_directory_symlink("../outside", Root / "outrel");
        fs::create_directory_symlink("..", Root / "up");
        fs::create_symlink(Root / "nowhere", Root / "dangling");
        fs::create_symlink(Root / "loop", Root / "loop");
        fs::create_directory_symlink(fs::canonical(Dir), Dir / "alias");
        fs::create_directory_symlink(Dir / "alias" / "root" / "Docs", Root / "viaalias");
        fs::create_directory_symlink(Dir / "alias" / "outside", Root / "outalias");
        RootFd.Reset(::open(Root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(RootFd.Valid());
    }
    void TearDown() override { fs::remove_all(Dir); }

    // What the descriptor leads to, relative to the root ("." for the root itself), or the error.
    std::string Opened(TFileDescriptor fd) {
        if (!fd) return std::string("error ") + std::strerror(errno);
        const fs::path target(StrToUtf8(DescriptorTarget(fd.Get())));
        return target.lexically_relative(Root).string();
    }
};

TEST_F(UtilFileBeneathTest, LinksAreFollowedOnlyWhileTheyStayBelowTheRoot) {
    const std::string exdev = std::string("error ") + std::strerror(EXDEV);
    const struct {
        const char16_t* Path;
        bool FollowLast;
        std::string Opened;
    } cases[] = {
        {u"Docs/plan.txt", true, "Docs/plan.txt"},
        {u"Docs\\plan.txt", true, "Docs/plan.txt"},
        {u"./Docs//Sub/.", true, "Docs/Sub"},
        {u"", true, "."},
        {u"in/plan.txt", true, "Docs/plan.txt"},
        {u"rel/deep.txt", true, "Docs/Sub/deep.txt"},
        {u"Docs/Sub/back/plan.txt", true, "Docs/plan.txt"},
        {u"Docs/../top.txt", true, "top.txt"},
        {u"in/../top.txt", true, "top.txt"},
        {u"abs.txt", true, "top.txt"},
        {u"viaalias/plan.txt", true, "Docs/plan.txt"},
        {u"outalias/secret.txt", true, exdev},
        {u"abs.txt", false, "abs.txt"},
        {u"out", false, "out"},
        {u"out/secret.txt", true, exdev},
        {u"out", true, exdev},
        {u"outrel/secret.txt", true, exdev},
        {u"up/root/top.txt", true, exdev},
        {u"Docs/../../outside/secret.txt", true, exdev},
        {u"../root/top.txt", true, exdev},
        {u"/etc/passwd", true, exdev},
        {u"dangling", true, std::string("error ") + std::strerror(ENOENT)},
        {u"loop", true, std::string("error ") + std::strerror(ELOOP)},
        {u"top.txt/x", true, std::string("error ") + std::strerror(ENOTDIR)},
        {u"missing/x", true, std::string("error ") + std::strerror(ENOENT)},
    };
    for (const auto& c : cases) {
        const std::string path = StrToUtf8(c.Path);
        EXPECT_EQ(Opened(OpenBeneath(RootFd.Get(), c.Path, c.FollowLast)), c.Opened) << path;
        // The walk alone, as it runs where the kernel has no openat2, answers the same.
        EXPECT_EQ(Opened(OpenBeneathWalk(RootFd.Get(), c.Path, c.FollowLast)), c.Opened) << path << " (walk)";
    }
}

// A ".." never climbs above the directory given as root, whatever lies above it.
TEST_F(UtilFileBeneathTest, TheRootMayBeAnyOpenDirectory) {
    const TFileDescriptor docs = OpenBeneath(RootFd.Get(), u"Docs");
    ASSERT_TRUE(docs.Valid());
    EXPECT_EQ(Opened(OpenBeneathWalk(docs.Get(), u"Sub/back/plan.txt")), "Docs/plan.txt");
    EXPECT_FALSE(OpenBeneath(docs.Get(), u"Sub/../../top.txt").Valid());
    EXPECT_FALSE(OpenBeneathWalk(docs.Get(), u"Sub/../../top.txt").Valid());
    // Absolute links are measured against the root given: <root>/top.txt is not below Docs.
    fs::create_symlink(Root / "top.txt", Root / "Docs" / "top");
    errno = 0;
    EXPECT_FALSE(OpenBeneath(docs.Get(), u"top").Valid());
    EXPECT_EQ(errno, EXDEV);
}

TEST_F(UtilFileBeneathTest, DescriptorPathLeadsToWhatWasOpenedWhereverItMoved) {
    const TFileDescriptor docs = OpenBeneath(RootFd.Get(), u"Docs");
    ASSERT_TRUE(docs.Valid());
    fs::rename(Root / "Docs", Root / "Moved");
    fs::create_directory_symlink(Outside, Root / "Docs");
    std::ifstream plan(StrToUtf8(DescriptorPath(docs.Get(), u"plan.txt")));
    std::string text;
    plan >> text;
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(Opened(OpenBeneath(docs.Get(), u"")), "Moved");
}

TEST_F(UtilFileBeneathTest, DeleteTreeNeverFollowsALink) {
    fs::create_directories(Root / "tree" / "a" / "b");
    std::ofstream(Root / "tree" / "a" / "b" / "f.txt") << "f";
    fs::create_directory_symlink(Outside, Root / "tree" / "a" / "out");
    fs::create_symlink(Outside / "secret.txt", Root / "tree" / "secret.txt");
    EXPECT_TRUE(DeleteTreeAt(RootFd.Get(), u"tree"));
    EXPECT_FALSE(fs::exists(Root / "tree"));
    EXPECT_TRUE(fs::exists(Outside / "secret.txt"));

    // A link to a directory is no directory to delete.
    EXPECT_FALSE(DeleteTreeAt(RootFd.Get(), u"in"));
    EXPECT_FALSE(DeleteTreeAt(RootFd.Get(), u"out"));
    EXPECT_TRUE(fs::exists(Root / "Docs" / "plan.txt"));
    EXPECT_TRUE(fs::exists(Outside / "secret.txt"));
    EXPECT_FALSE(DeleteTreeAt(RootFd.Get(), u"missing"));
}

}  // namespace
}  // namespace molvex

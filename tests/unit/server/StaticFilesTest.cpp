// The static files of the web port: the one normalised path, the byte ranges, the index files and
// the confinement of what is opened to the web root's real path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/StaticFiles.h"
#include "support/FakeContext.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

TEST(StaticFilesTest, NormalisesThePathOnce) {
    struct Case {
        const char* Request;
        const char* Path;  // nullptr: refused (404)
    };
    const Case cases[] = {
        {"/", "/"},
        {"", "/"},
        {"//sales//index.html", "/sales/index.html"},
        {"/x/../sales/./index.html", "/sales/index.html"},
        {"/%73ales/index.html", "/sales/index.html"},
        {"/sales/", "/sales"},
        {"/a%20b/c+d", "/a b/c+d"},
        // Decoded once: an escaped escape stays a literal "%2e".
        {"/%252e%252e/x", "/%2e%2e/x"},
        // A decoded "/" separates segments, so "..%2f" cannot hide a step up.
        {"/a/..%2f..%2fx", nullptr},
        {"/%2e%2e/x", nullptr},
        {"/..", nullptr},
        {"/a/../../x", nullptr},
        {"/a%00b", nullptr},
        {"/a%2", nullptr},
        {"/a%", nullptr},
        {"/a%zz", nullptr},
    };
    for (const Case& c : cases) {
        std::string path = "unchanged";
        const bool ok = NormaliseWebPath(c.Request, path);
        if (c.Path == nullptr) {
            EXPECT_FALSE(ok) << c.Request << " gave " << path;
        } else {
            EXPECT_TRUE(ok) << c.Request;
            EXPECT_EQ(path, c.Path) << c.Request;
        }
    }
}

TEST(StaticFilesTest, ReadsOneByteRange) {
    struct Case {
        const char* Header;
        uint64_t Size;
        TByteRange Range;
        uint64_t Offset;
        uint64_t Length;
    };
    using enum TByteRange;
    const Case cases[] = {
        {"bytes=0-99", 1000, brPart, 0, 100},
        {"bytes=990-2000", 1000, brPart, 990, 10},
        {"bytes=10-", 1000, brPart, 10, 990},
        {"bytes=-100", 1000, brPart, 900, 100},
        {"bytes=-5000", 1000, brPart, 0, 1000},
        {"Bytes = 5-5", 1000, brPart, 5, 1},
        {"bytes=2147483648-", 2147483649ULL, brPart, 2147483648ULL, 1},
        {"bytes=999-999", 1000, brPart, 999, 1},
        {"bytes=1000-1100", 1000, brUnsatisfiable, 0, 0},
        {"bytes=99999999999999999999999-", 1000, brUnsatisfiable, 0, 0},
        {"bytes=-0", 1000, brUnsatisfiable, 0, 0},
        {"bytes=0-0", 0, brUnsatisfiable, 0, 0},
        {"bytes=-1", 0, brUnsatisfiable, 0, 0},
        // Several ranges, another unit or nonsense: the whole file.
        {"bytes=0-1,5-6", 1000, brWhole, 0, 1000},
        {"items=0-1", 1000, brWhole, 0, 1000},
        {"bytes=5-2", 1000, brWhole, 0, 1000},
        {"bytes=a-b", 1000, brWhole, 0, 1000},
        {"bytes=", 1000, brWhole, 0, 1000},
        {"bytes=-", 1000, brWhole, 0, 1000},
    };
    for (const Case& c : cases) {
        uint64_t offset = 7;
        uint64_t length = 7;
        const TByteRange range = ParseByteRange(c.Header, c.Size, offset, length);
        EXPECT_EQ(range, c.Range) << c.Header;
        if (range == c.Range && range != brUnsatisfiable) {
            EXPECT_EQ(offset, c.Offset) << c.Header;
            EXPECT_EQ(length, c.Length) << c.Header;
        }
    }
}

TEST(StaticFilesTest, ContentTypeByExtension) {
    EXPECT_EQ(StaticContentType("/index.html"), "text/html");
    EXPECT_EQ(StaticContentType("/a/APP.JS"), "text/javascript");
    EXPECT_EQ(StaticContentType("/a.b/logo.svg"), "image/svg+xml");
    EXPECT_EQ(StaticContentType("/font.woff2"), "font/woff2");
    EXPECT_EQ(StaticContentType("/a.html/noextension"), "application/octet-stream");
    EXPECT_EQ(StaticContentType("/.html"), "application/octet-stream");
    EXPECT_EQ(StaticContentType("/data.unknown"), "application/octet-stream");
}

class StaticFileRoot : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Root / "both");
        fs::create_directories(Root / "htm");
        fs::create_directories(Root / "none");
        std::ofstream(Root / "both" / "index.html") << "html";
        std::ofstream(Root / "both" / "index.htm") << "htm";
        std::ofstream(Root / "htm" / "index.htm") << "htm";
        std::ofstream(Root / "file.txt") << "0123456789";
        std::ofstream(Outside / "secret.txt") << "secret";
        fs::create_directory_symlink(Outside, Root / "out");
        fs::create_symlink(Outside / "secret.txt", Root / "secret.txt");
        fs::create_directory_symlink(Root / "both", Root / "alias");
        ::mkfifo((Root / "fifo").c_str(), 0600);
    }
    void TearDown() override {
        fs::remove_all(Root);
        fs::remove_all(Outside);
    }

    // The real path of what the path opens; "" when it opens nothing.
    std::string Opened(const std::string& path) {
        TStaticFile file;
        return OpenStaticFile(Root.string(), path, file) ? file.RealPath() : "";
    }

    fs::path Root = test::MakeTempDir("webroot");
    fs::path Outside = test::MakeTempDir("outside");
};

TEST_F(StaticFileRoot, OpensIndexFilesAndStaysInsideTheRoot) {
    EXPECT_EQ(Opened("/file.txt"), "/file.txt");
    EXPECT_EQ(Opened("/both"), "/both/index.html");
    EXPECT_EQ(Opened("/htm"), "/htm/index.htm");
    // A link inside the root is opened, and tells where the file really lies.
    EXPECT_EQ(Opened("/alias/index.html"), "/both/index.html");
    EXPECT_EQ(Opened("/alias"), "/both/index.html");
    EXPECT_EQ(Opened("/none"), "") << "no listing";
    EXPECT_EQ(Opened("/missing.txt"), "");
    EXPECT_EQ(Opened("/out/secret.txt"), "") << "a link out of the root";
    EXPECT_EQ(Opened("/secret.txt"), "") << "a link out of the root";
    EXPECT_EQ(Opened("/fifo"), "") << "no regular file; and the open does not wait for a writer";
    EXPECT_EQ(Opened("/"), "") << "the root has no index";
    std::ofstream(Root / "index.htm") << "root";
    EXPECT_EQ(Opened("/"), "/index.htm");
    // A root that is itself a link is resolved first.
    fs::create_directory_symlink(Root, Outside / "root");
    TStaticFile file;
    ASSERT_TRUE(OpenStaticFile((Outside / "root").string(), "/file.txt", file));
    EXPECT_EQ(file.RealPath(), "/file.txt");
    EXPECT_EQ(file.Size(), 10u);
}

TEST_F(StaticFileRoot, SendsTheWholeFileOrOneRange) {
    struct Case {
        const char* Range;  // "" for no header
        int Status;
        const char* ContentRange;
        const char* Body;
    };
    const Case cases[] = {
        {"", 200, "", "0123456789"},
        {"bytes=2-4", 206, "bytes 2-4/10", "234"},
        {"bytes=-3", 206, "bytes 7-9/10", "789"},
        {"bytes=0-1,4-5", 200, "", "0123456789"},
        {"bytes=10-", 416, "bytes */10", ""},
    };
    for (const Case& c : cases) {
        TStaticFile file;
        ASSERT_TRUE(OpenStaticFile(Root.string(), "/file.txt", file));
        test::TFakeContext context;
        context.HttpMethod = u"GET";
        if (*c.Range) context.AddHeader("Range", c.Range);
        std::string contentType;
        uint64_t length = 99;
        EXPECT_TRUE(SendStaticFile(context, file, contentType, length));
        EXPECT_EQ(context.Status, c.Status) << c.Range;
        EXPECT_EQ(context.ResponseHeader("Content-Range"), c.ContentRange) << c.Range;
        EXPECT_EQ(context.Body, c.Body) << c.Range;
        EXPECT_EQ(length, std::string(c.Body).size()) << c.Range;
        EXPECT_EQ(context.Sends, 1);
        if (c.Status != 416) {
            EXPECT_EQ(context.ContentType, "text/plain") << c.Range;
        }
    }
}

}  // namespace
}  // namespace molvex

// The file endpoint on a real database and real sessions: downloads and uploads of the file area,
// their refusals as plain text, the lock a download holds while it sends, a failed upload that
// leaves the old file whole, and the statistic and log entry of each request.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "api/registry/UtilApiRequest.h"
#include "database/Database.h"
#include "database/DatabaseList.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/UserList.h"
#include "server/FileCommand.h"
#include "server/FileRequest.h"
#include "server/HttpServer.h"
#include "session/ConnectionList.h"
#include "support/FakeContext.h"
#include "support/FaultFileSystem.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Reads in binary up to the end, so a NUL or a line ending comes back as it lies on disk. A file
// that can't be opened also gives "", so an empty result alone does not prove that the file
// exists.
std::string FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Makes all missing parent directories and replaces old content. It goes through the standard
// library and not through the endpoint, so a test can lay out files whatever the permissions say.
// The stream is a temporary, closed at the end of its statement, so the bytes can be read back at
// once.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A request context that records how a file went out and whether the database's lock was held
// while it did.
class TFileContext : public test::TFakeContext {
public:
    // Not owned. File() points it at the lock of Demo before each request; while it is null,
    // LockHeldWhileSending stays false.
    TLock* Watched = nullptr;
    bool FileSent = false;
    // Also false when no file was sent at all, so it proves something only together with FileSent.
    bool LockHeldWhileSending = false;
    uint64_t SentLength = 0;

    bool SendFileResponse(std::string_view contentType, int fd, uint64_t offset, uint64_t length) override {
        FileSent = true;
        // The length the endpoint asks for is kept apart from Body because the two differ for
        // HEAD: a file of 10 bytes gives SentLength 10 and an empty Body.
        SentLength = length;
        // Sampled before the send is passed on, so it shows the lock as the endpoint left it. The
        // lock answers for the calling thread only.
        if (Watched) LockHeldWhileSending = Watched->HeldByThisThread();
        // The qualified call skips virtual dispatch; a plain call would come back to this override
        // without end.
        return THttpServerContext::SendFileResponse(contentType, fd, offset, length);
    }
};

class FileEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lists and the host are process-wide, so they are installed before the first command
        // and taken out again in TearDown.
        SetDatabaseList(Databases);
        SetConnectionList(Connections);
        SetCommandHost(Server);
        test::TTestDataCommand create({u"CREATE DATABASE", u"DATABASE=Demo",
                                       Utf8ToStr("DIRECTORY=" + (Directory / "Demo").string()), u"CREATEDIRECTORY=TRUE",
                                       u"CREATEADMIN=TRUE", u"ADMINPASSWORD=secret"});
        // No session exists yet that could run this command: the first Connect below needs the
        // database and the administrator made here.
        create.SetInternal(true);
        // A fatal failure here ends SetUp; googletest then skips the test body but still calls
        // TearDown.
        ASSERT_TRUE(Databases->CreateDatabase(create)) << StrToUtf8(create.Output()[0]);
        Files = Directory / "Demo" / "Files";
        fs::create_directories(Files);
        AdminUid = ConnectUid("Admin", "secret");
        // The two users differ only in the designer right. Designer may upload, while Clerk reads
        // and is refused a PUT with "User is not designer."
        Api(AdminUid, "Create%20User", "User=Designer\r\nPassword=pw1\r\nDesigner=True");
        Api(AdminUid, "Create%20User", "User=Clerk\r\nPassword=pw2");
        DesignerUid = ConnectUid("Designer", "pw1");
        ClerkUid = ConnectUid("Clerk", "pw2");
    }
    void TearDown() override {
        // Takes out the fault file system a test may have left installed, before the databases are
        // cleared, so that clearing them does not run into its simulated failures.
        SetFileSystem(nullptr);
        Databases->ClearDatabases();
        SetCommandHost(nullptr);
        SetConnectionList(nullptr);
        SetDatabaseList(nullptr);
        // Comes last, when the databases that live below this directory are cleared. Symbolic
        // links are removed themselves and not followed.
        fs::remove_all(Directory);
    }

    // Runs a command that must succeed. The ASSERT ends only this helper, so after a failure the
    // calling test goes on.
    void Api(const std::string& uid, const std::string& command, const std::string& body) {
        test::TFakeContext context;
        context.Path = "/api/" + command;
        context.AddHeader("Content-Type", "text/plain");
        if (!uid.empty()) context.AddHeader("Authorization", "Uid " + uid);
        context.RequestContent = body;
        LoadDataRequest(&context, THttpCommandEndpoint::ceApi);
        ASSERT_EQ(context.Status, 200) << command << ": " << context.Body;
    }

    // The body of a command's answer, whatever its status.
    std::string ApiBody(const std::string& uid, const std::string& command, const std::string& body) {
        test::TFakeContext context;
        context.Path = "/api/" + command;
        context.AddHeader("Content-Type", "text/plain");
        context.AddHeader("Authorization", "Uid " + uid);
        context.RequestContent = body;
        LoadDataRequest(&context, THttpCommandEndpoint::ceApi);
        return context.Body;
    }

    // Connects and cuts the session key out of the JSON answer: it is the second field of the
    // first record. This relies on that record having at least two text fields.
    std::string ConnectUid(const std::string& user, const std::string& password) {
        test::TFakeContext context;
        context.Path = "/api/Connect";
        context.AddHeader("Content-Type", "text/plain");
        context.RequestContent = "Database=Demo\r\nUser=" + user + "\r\nPassword=" + password;
        LoadDataRequest(&context, THttpCommandEndpoint::ceApi);
        const size_t at = context.Body.find("\"records\":[[\"");
        if (context.Status != 200 || at == std::string::npos) {
            // A fatal ASSERT can't be used in a function that returns a value. The test is marked
            // as failed but goes on, and File() then sends its requests without an Authorization
            // header.
            ADD_FAILURE() << context.Body;
            return "";
        }
        // For "records":[["X","K the search starts at the marker, finds the quote, comma, quote
        // between X and K, and the 3 steps over them, to the first character of K.
        const size_t uid = context.Body.find("\",\"", at) + 3;
        return context.Body.substr(uid, 64);
    }

    // One request to /file/ with the query; uid empty: no session.
    void File(TFileContext& context, const std::string& method, const std::string& uid, const std::string& query,
              const std::string* body = nullptr) {
        context.HttpMethod = Utf8ToStr(method);
        context.Path = "/file/";
        // The query goes in as given, without encoding, so each test decides itself whether a
        // separator or a NUL is sent percent-encoded.
        context.Url = "http://localhost:8700/file/?" + query;
        if (!uid.empty()) context.AddHeader("Authorization", "Uid " + uid);
        // A null body and an empty one are different requests. With "" the header Content-Length:
        // 0 is sent and the upload makes an empty file; with null the header is left out and a PUT
        // is refused with "No file content."
        if (body) {
            context.RequestContent = *body;
            context.AddHeader("Content-Length", std::to_string(body->size()));
        }
        // Needs the database Demo to be in the list. The pointer goes along in the context that
        // Get and Put return, so it must not be followed after ClearDatabases.
        context.Watched = &Databases->FindDatabase(u"Demo")->CommandLock();
        LoadFileRequest(&context);
    }
    TFileContext Get(const std::string& uid, const std::string& query) {
        TFileContext context;
        File(context, "GET", uid, query);
        return context;
    }
    TFileContext Put(const std::string& uid, const std::string& query, const std::string& body) {
        TFileContext context;
        File(context, "PUT", uid, query, &body);
        return context;
    }

    // Only the listed users (and administrators) may touch the file.
    void Restrict(const std::u16string& file, const std::u16string& user) {
        TDatabase& database = *Databases->FindDatabase(u"Demo");
        // The entry goes straight into the permission list under its name, and the file need not
        // exist: "locked/a.txt" is restricted while even its directory is missing. Listing only
        // Admin shuts out both Clerk and Designer.
        database.FilePermissions().InsertFile(file, {database.Users().FindUser(user)}, {});
    }

    // googletest builds a new fixture for each test, so the directory and the lists below start
    // afresh every time.
    fs::path Directory = test::MakeTempDir("FileEndpoint");
    fs::path Files;
    std::shared_ptr<TDatabaseList> Databases = std::make_shared<TDatabaseList>();
    std::shared_ptr<TConnectionList> Connections = std::make_shared<TConnectionList>();
    std::shared_ptr<THttpServer> Server = std::make_shared<THttpServer>(std::make_shared<TServerSettings>());
    // As a member, this scope begins before SetUp creates users and ends after TearDown.
    test::TPasswordSettingsScope PasswordSettings;
    std::string AdminUid, DesignerUid, ClerkUid;
};

TEST_F(FileEndpointTest, GetSendsTheFileAfterReleasingTheReadLock) {
    // The explicit length keeps the NUL: 4 bytes, the NUL and 5 bytes make 10. Built from the
    // literal alone, the string would stop after "plan".
    WriteBytes(Files / "docs" / "plan.txt", std::string("plan\0bytes", 10));
    TFileContext get = Get(ClerkUid, "File=docs/plan.txt");
    EXPECT_EQ(get.Status, 200);
    EXPECT_EQ(get.ContentType, "application/octet-stream");
    EXPECT_EQ(get.Body, std::string("plan\0bytes", 10));
    // Without this the next check would also pass for a request that never reached the sending.
    EXPECT_TRUE(get.FileSent);
    EXPECT_FALSE(get.LockHeldWhileSending);
    EXPECT_EQ(get.Sends, 1);

    TFileContext head;
    File(head, "HEAD", ClerkUid, "File=docs%2Fplan.txt");
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.SentLength, 10u);
    EXPECT_EQ(head.Body, "");

    // Either separator, "." and doubled separators name the same file.
    EXPECT_EQ(Get(ClerkUid, "file=.%5Cdocs//plan.txt").Status, 200);
}

// Each refusal is a 400 plain-text body: the error line, then its value line.
TEST_F(FileEndpointTest, GetRefusals) {
    // The file exists, so the cases that name x together with a NUL or a second parameter are
    // refused for their form and not because x is missing.
    WriteBytes(Files / "x", "x");
    WriteBytes(Directory / "outside" / "x", "secret");
    // The link leads out of the file area to a file that does exist. The request through it must
    // still be answered as if there were no such file.
    fs::create_directory_symlink(Directory / "outside", Files / "out");
    fs::create_directories(Files / "dir");
    struct Case {
        std::string Query;
        std::string Body;
    } cases[] = {
        {"File=a/..b", "Error: Directory up (..) not allowed.\r\nFile=a/..b"},
        {"File=../x", "Error: Directory up (..) not allowed.\r\nFile=../x"},
        {"File=/etc/passwd", "Error: Absolute path not allowed.\r\nFile=/etc/passwd"},
        {"File=out/x", "Error: File not found.\r\nFile=out/x"},
        {"File=x%00y", "Error: Invalid file name.\r\nFile=x"},
        {"File=dir", "Error: File not found.\r\nFile=dir"},
        {"File=.", "Error: File not found.\r\nFile=."},
        {"File=missing.txt", "Error: File not found.\r\nFile=missing.txt"},
        {"File=x&Name=y", "Error: Wrong parameter.\r\nParameter=Name"},
        {"File=", "Error: Empty parameter.\r\nParameter=File"},
        {"Other", "Error: Wrong parameter.\r\nParameter=Other"},
        {"", "Error: Parameter needed.\r\nParameter=File"},
    };
    // Clerk may read in the file area, so each refusal comes from the query or the path and not
    // from the user.
    for (const Case& c : cases) {
        TFileContext get = Get(ClerkUid, c.Query);
        EXPECT_EQ(get.Status, 400) << c.Query;
        EXPECT_EQ(get.ContentType, "text/plain; charset=utf-8") << c.Query;
        // The NUL line ends where the text does; compare up to it.
        EXPECT_EQ(get.Body.substr(0, c.Body.size()), c.Body) << c.Query;
        EXPECT_FALSE(get.FileSent) << c.Query;
    }
    // A missing key and an unknown key get different errors, and neither has a value line. The
    // file asked for exists in both requests.
    EXPECT_EQ(Get("", "File=x").Body, "Error: No Uid.");
    EXPECT_EQ(Get("0123", "File=x").Body, "Error: Not connected.");
}

TEST_F(FileEndpointTest, FilePermissionGuardsGetAndPutBeforeAnythingIsMade) {
    WriteBytes(Files / "secret" / "x.txt", "secret");
    Restrict(u"secret/x.txt", u"Admin");
    // The directory "locked" is not made here, so the test can see whether the refused PUT below
    // creates it.
    Restrict(u"locked/a.txt", u"Admin");
    // The permission is found under any spelling of the name.
    const std::pair<std::string, std::string> names[] = {
        {"secret/x.txt", "secret/x.txt"}, {"secret%5Cx.txt", "secret\\x.txt"}, {"./secret//x.txt", "./secret//x.txt"}};
    // The value line shows the name as it was sent, after percent-decoding only: "%5C" comes back
    // as a backslash, and "./" and "//" stay.
    for (const auto& [query, shown] : names)
        EXPECT_EQ(Get(ClerkUid, "File=" + query).Body, "Error: No file permission.\r\nFile=" + shown) << query;
    // Shows that the file is there and readable, so the refusals above come from the permission
    // alone.
    EXPECT_EQ(Get(AdminUid, "File=secret/x.txt").Body, "secret");

    // Sent by Designer, since Clerk would be refused for lacking the designer right before the
    // file permission could show.
    TFileContext put = Put(DesignerUid, "File=locked/a.txt", "data");
    EXPECT_EQ(put.Status, 400);
    EXPECT_EQ(put.Body, "Error: No file permission.\r\nFile=locked/a.txt");
    // A PUT may create one missing directory, so "locked" would exist now if the permission were
    // checked after that step.
    EXPECT_FALSE(fs::exists(Files / "locked"));
    EXPECT_EQ(Put(DesignerUid, "File=secret/x.txt", "new").Body, "Error: No file permission.\r\nFile=secret/x.txt");
    EXPECT_EQ(FileBytes(Files / "secret" / "x.txt"), "secret");
}

// A link inside the area gives a file a second name; its permission is that of its own place, and
// renames and moves through the link carry the entry of that place.
TEST_F(FileEndpointTest, AFileReachedThroughALinkKeepsItsPermission) {
    WriteBytes(Files / "docs" / "secret2.txt", "secret");
    WriteBytes(Files / "docs" / "secret3.txt", "secret");
    fs::create_directories(Files / "archive");
    fs::create_directory_symlink(Files / "docs", Files / "shared");
    // Unlike the link above, this one has a relative target. It is resolved from the directory
    // that holds the link, so "stored" leads to Files/archive.
    fs::create_directory_symlink("archive", Files / "stored");
    // The entries name the files under docs, their real place; no entry mentions "shared" or
    // "stored".
    Restrict(u"docs/secret2.txt", u"Admin");
    Restrict(u"docs/secret3.txt", u"Admin");

    EXPECT_EQ(Get(ClerkUid, "File=shared/secret2.txt").Body, "Error: No file permission.\r\nFile=shared/secret2.txt");
    EXPECT_EQ(Put(DesignerUid, "File=shared/secret2.txt", "mine").Body,
              "Error: No file permission.\r\nFile=shared/secret2.txt");
    EXPECT_EQ(FileBytes(Files / "docs" / "secret2.txt"), "secret");
    EXPECT_EQ(Get(AdminUid, "File=shared/secret2.txt").Body, "secret");

    // The quotes belong to the search: a command answers in JSON, where the error is a string
    // value, while the file endpoint sends the bare line.
    const std::string refused = "\"Error: No file permission.\"";
    // The file now lies at docs/renamed.txt. Had the entry stayed at the old name, or moved to
    // shared/renamed.txt, Clerk could read the file in the next check.
    Api(DesignerUid, "Rename%20File", "File=shared/secret2.txt\r\nName=renamed.txt");
    EXPECT_NE(ApiBody(ClerkUid, "Get%20File", "File=docs/renamed.txt").find(refused), std::string::npos);
    Api(DesignerUid, "Move%20File", "File=shared/renamed.txt\r\nDirectory=archive");
    EXPECT_NE(ApiBody(ClerkUid, "Get%20File", "File=archive/renamed.txt").find(refused), std::string::npos);
    // Into a directory through a link: the entry goes to where the file really lands.
    Api(DesignerUid, "Move%20File", "File=docs/secret3.txt\r\nDirectory=stored");
    EXPECT_TRUE(fs::exists(Files / "archive" / "secret3.txt"));
    EXPECT_NE(ApiBody(ClerkUid, "Get%20File", "File=archive/secret3.txt").find(refused), std::string::npos);
    // Asked by the link's name as well, through the command and then the file endpoint, because
    // both have to find the same entry.
    EXPECT_NE(ApiBody(ClerkUid, "Get%20File", "File=stored/secret3.txt").find(refused), std::string::npos);
    EXPECT_EQ(Get(ClerkUid, "File=stored/secret3.txt").Body, "Error: No file permission.\r\nFile=stored/secret3.txt");
}

// A database directory made by hand, or by an older version, has no file area yet: the first
// writer makes it, and one missing level counts from it.
TEST_F(FileEndpointTest, WritersMakeAMissingFileArea) {
    fs::remove_all(Files);
    // Two levels are missing, Files and "new", though a PUT creates only one. It succeeds because
    // the file area itself is not counted.
    TFileContext put = Put(DesignerUid, "File=new/a.txt", "first");
    EXPECT_EQ(put.Status, 200) << put.Body;
    EXPECT_EQ(FileBytes(Files / "new" / "a.txt"), "first");
    // The mask keeps the read, write and execute bits and drops the set-id and sticky bits, which
    // a parent directory can pass on. What remains must be the owner's rights alone.
    EXPECT_EQ((fs::status(Files).permissions() & fs::perms::all), fs::perms::owner_all);

    // The area is removed again before each writer, so each one has to make it for itself.
    fs::remove_all(Files);
    Api(DesignerUid, "Set%20File", "File=new/b.txt\r\nText=b");
    EXPECT_TRUE(fs::is_regular_file(Files / "new" / "b.txt"));
    fs::remove_all(Files);
    Api(DesignerUid, "Create%20Directory", "Directory=made");
    EXPECT_TRUE(fs::is_directory(Files / "made"));
    // Readers make nothing.
    fs::remove_all(Files);
    EXPECT_EQ(Get(ClerkUid, "File=new/a.txt").Body, "Error: File not found.\r\nFile=new/a.txt");
    EXPECT_FALSE(fs::exists(Files));
}

TEST_F(FileEndpointTest, PutWritesTheFileAndCreatesOneDirectoryLevel) {
    TFileContext put = Put(DesignerUid, "File=new/a.txt", "first");
    EXPECT_EQ(put.Status, 200);
    EXPECT_EQ(put.Body, "");
    EXPECT_EQ(put.Sends, 1);
    EXPECT_EQ(FileBytes(Files / "new" / "a.txt"), "first");
    // Without an Overwrite parameter an existing file is replaced.
    EXPECT_EQ(Put(DesignerUid, "File=new/a.txt", "second").Status, 200);
    EXPECT_EQ(FileBytes(Files / "new" / "a.txt"), "second");
    // Overwrite=no bars only the replacing of an existing file; b.txt is new, so the upload
    // succeeds.
    EXPECT_EQ(Put(DesignerUid, "File=new/b.txt&Overwrite=no", "b").Status, 200);
    EXPECT_EQ(Put(DesignerUid, "File=empty.txt", "").Status, 200);
    EXPECT_TRUE(fs::is_regular_file(Files / "empty.txt"));
    EXPECT_EQ(fs::file_size(Files / "empty.txt"), 0u);
    // Nothing but the files asked for: no temporary file is left.
    std::vector<std::string> names;
    // The recursive walk lists directories too, so "new" is among the expected names. Its order is
    // unspecified, hence the sort.
    for (const auto& entry : fs::recursive_directory_iterator(Files)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "empty.txt", "new"}));
}

TEST_F(FileEndpointTest, PutRefusals) {
    WriteBytes(Files / "old.txt", "old");
    // The expected bodies show some rules: new/sub/a.txt would need two new directories and only
    // one is created; CreateDir is accepted as a short name but reported as CreateDirectory; a
    // pair without a name, "=v", is reported by its value.
    struct Case {
        std::string Uid;
        std::string Query;
        std::string Body;
    } cases[] = {
        {DesignerUid, "File=new/sub/a.txt", "Error: Directory not created.\r\nDirectory=new/sub"},
        {DesignerUid, "File=nodir/a.txt&CreateDirectory=false", "Error: File not saved."},
        {DesignerUid, "File=x.txt&CreateDir=maybe", "Error: Invalid boolean.\r\nCreateDirectory=maybe"},
        {DesignerUid, "File=x.txt&Overwrite=", "Error: Invalid boolean.\r\nOverwrite="},
        {DesignerUid, "File=old.txt&Overwrite=false", "Error: File already exists."},
        {DesignerUid, "File=x.txt&=v", "Error: Wrong parameter.\r\nParameter=v"},
        {DesignerUid, "File=/tmp/x.txt", "Error: Absolute path not allowed.\r\nFile=/tmp/x.txt"},
        {DesignerUid, "File=.", "Error: File not found.\r\nFile=."},
        {ClerkUid, "File=x.txt", "Error: User is not designer."},
    };
    for (const Case& c : cases) {
        TFileContext put = Put(c.Uid, c.Query, "new");
        EXPECT_EQ(put.Status, 400) << c.Query;
        EXPECT_EQ(put.Body, c.Body) << c.Query;
    }
    TFileContext empty;
    // The body is left at null, so the request has no Content-Length. An empty body would be
    // accepted and make an empty file.
    File(empty, "PUT", DesignerUid, "File=x.txt");
    EXPECT_EQ(empty.Body, "Error: No file content.");
    EXPECT_EQ(FileBytes(Files / "old.txt"), "old");
    // The refused new/sub/a.txt must not leave its first level behind.
    EXPECT_FALSE(fs::exists(Files / "new"));
    EXPECT_FALSE(fs::exists(Files / "x.txt"));
    // A non-designer may still read.
    EXPECT_EQ(Get(ClerkUid, "File=old.txt").Body, "old");
}

TEST_F(FileEndpointTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    WriteBytes(Files / "keep.txt", "old content");
    auto faults = std::make_shared<test::TFaultFileSystem>();
    SetFileSystem(faults);
    // The lambdas capture the variable faults by reference, not the object it points to now. Each
    // therefore acts on the instance the loop has just put there.
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"disk full", [&] { faults->SetSpaceLeft(4); }},
        {"append", [&] { faults->FailAppend(1); }},
        {"sync", [&] { faults->SetFailSync(true); }},
        {"rename", [&] { faults->SetFailRename(true); }},
    };
    for (const auto& [what, fail] : failures) {
        // A fresh instance for each case keeps one failure from adding to the next. It has to be
        // in place before fail() is called, which would otherwise set up the previous instance.
        faults = std::make_shared<test::TFaultFileSystem>();
        SetFileSystem(faults);
        fail();
        // The new content has 26 bytes against 11 in the old file, and the disk-full case leaves
        // room for 4, so writing over the old file directly would show as damage.
        TFileContext put = Put(DesignerUid, "File=keep.txt", "new content that is longer");
        EXPECT_EQ(put.Status, 400) << what;
        EXPECT_EQ(put.Body, "Error: File not saved.") << what;
        EXPECT_EQ(FileBytes(Files / "keep.txt"), "old content") << what;
        // Counts the entries of the directory: 1 is keep.txt alone, and a temporary file left
        // behind would make it 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(Files), fs::directory_iterator()), 1) << what;
    }
}

TEST_F(FileEndpointTest, StatisticAndLogEntry) {
    struct TFileLogSettings : TLogSettings {
        TString Directory;
        TString LogDirectory() const override { return Directory; }
        // Both kinds are needed, since the test expects an entry for its GET and for its PUT.
        THttpCommandKindSet LogKinds() const override { return {THttpCommandKind::ckRead, THttpCommandKind::ckWrite}; }
    };
    auto settings = std::make_shared<TFileLogSettings>();
    settings->Directory = Utf8ToStr((Directory / "Log").string());
    fs::create_directories(Directory / "Log");
    // Installed only now, after SetUp, so the commands that created the database and the users are
    // not in this log.
    SetLogSettings(settings);
    WriteBytes(Files / "a.txt", "a");

    // The command is run directly and not through LoadFileRequest, because its statistic and
    // output are read afterwards; the call hands the command object back through this pointer.
    std::unique_ptr<TFileCommand> command;
    TFileContext context;
    context.HttpMethod = u"GET";
    context.Path = "/file/";
    context.Url = "http://localhost:8700/file/?File=a.txt";
    THttpCommandStrings lines;
    // Here the session key is passed as a parameter line instead of an Authorization header.
    lines.Add(u"Uid=" + Utf8ToStr(ClerkUid));
    // Has to be fatal, as the following lines use the command the call fills in.
    ASSERT_TRUE(ExecuteFileCommand(&context, lines, command));
    EXPECT_EQ(command->CommandName(), u"GET");
    ASSERT_EQ(command->Statistic().Count(), 1u);
    EXPECT_TRUE(command->Statistic()[0].starts_with(u"Server Milliseconds=")) << StrToUtf8(command->Statistic()[0]);
    EXPECT_EQ(command->Output()[0], u"OK");
    Put(DesignerUid, "File=b.txt", "b");
    // TearDown does not reset the log settings, so the test takes its own out before the log is
    // read.
    SetLogSettings(nullptr);

    std::string log;
    // File names are collected along with the contents, so the database name is found in either.
    for (const auto& entry : fs::directory_iterator(Directory / "Log"))
        log += entry.path().filename().string() + "\n" + FileBytes(entry.path());
    EXPECT_NE(log.find("Data_Demo"), std::string::npos) << log;
    EXPECT_NE(log.find("/file/?File=a.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("/file/?File=b.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("Server Milliseconds="), std::string::npos) << log;
    // The session key is never written down.
    EXPECT_EQ(log.find(ClerkUid), std::string::npos) << log;
    EXPECT_EQ(log.find(DesignerUid), std::string::npos) << log;
}

TEST(FileQueryTest, ParsesPairsInOrder) {
    // Gives four pairs: the empty one between "&&" is skipped, x has no "=" and gets an empty
    // value, and the second File is kept beside the first. "%20" and "+" both become spaces, the
    // invalid escape "%zz" stays as text, "%E2%82%AC" is decoded as UTF-8 to U+20AC, and the
    // fragment from "#" on is dropped.
    const TQueryString pairs = ParseUrlQuery("http://h:1/file/?File=a%20b+c&&x&CreateDir=%zz&File=%E2%82%AC#frag");
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].Name, u"File");
    EXPECT_EQ(pairs[0].Value, u"a b c");
    EXPECT_EQ(pairs[1].Name, u"x");
    EXPECT_EQ(pairs[1].Value, u"");
    EXPECT_EQ(pairs[2].Value, u"%zz");
    EXPECT_EQ(pairs[3].Value, u"\u20AC");
    // An address without "?" gives no pairs, not one empty pair.
    EXPECT_TRUE(ParseUrlQuery("/file/").empty());
}

}  // namespace
}  // namespace molvex

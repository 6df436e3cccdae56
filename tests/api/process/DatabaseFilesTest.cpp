// The files of a database as the running program makes them: whatever umask it was started with,
// what it creates, saves and copies is its own user's alone.
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

std::string Octal(int mode) {
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}

// The server and the program that created its database started with a umask that would open new
// files and directories to every user.
class OpenUmask : public ServerProcessWithDatabase {
protected:
    void SetUp() override {
        FUmask = ::umask(0);
        ServerProcessWithDatabase::SetUp();
    }
    void TearDown() override {
        ServerProcessWithDatabase::TearDown();
        ::umask(FUmask);
    }

    // Every entry below root whose mode is not 0700 for a directory or 0600 for a file, with its mode.
    static std::string OthersModes(const fs::path& root) {
        std::string found;
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            const int mode = static_cast<int>(entry.status().permissions() & fs::perms::all);
            files += !entry.is_directory();
            if (mode != (entry.is_directory() ? 0700 : 0600))
                found += " " + fs::relative(entry.path(), root).string() + ":" + Octal(mode);
        }
        return files > 0 ? found : " no files";
    }

private:
    mode_t FUmask = 0;
};

TEST_F(OpenUmask, DatabaseFilesAndCopiesAreTheServerUsersAlone) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    // The status line, and the answer's body when it is no success.
    const auto run = [&](const std::string& command, const std::string& body) {
        const TResponse response = Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
        return response.StatusLine == "HTTP/1.1 200 OK" ? response.StatusLine : response.StatusLine + response.Body;
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Variable", "Variable=Rate\nValue=0.19"), ok);
    EXPECT_EQ(run("Save%20Database", ""), ok);
    const fs::path copy = Root / "Copy";
    EXPECT_EQ(run("Copy%20Database%20Directory", "Directory=" + copy.string()), ok);

    const fs::path demo = Root / "Data" / "Demo";
    EXPECT_EQ(OthersModes(demo), "");
    EXPECT_EQ(OthersModes(copy), "");
    EXPECT_EQ(fs::status(demo).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(demo / "Users" / "List.tdat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
}  // namespace molvex::test

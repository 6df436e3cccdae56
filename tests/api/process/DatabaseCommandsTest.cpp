// The command line's database commands against a started server: each runs the program a second
// time, which reaches the first over its data port in a session of SysTech.
#include <fstream>
#include <string>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The running server and a second process of the same executable share Root. Program starts that
// process on the control file, Output reads what it printed, and Loaded asks the server itself
// over HTTP, so a test can compare what a command reported with what the server then does.
class DatabaseCommands : public ServerProcessWithDatabase {
protected:
    // The password the making of Demo showed for SysTech.
    std::string SysTechPassword() const {
        const std::string made = ReadFile(Root / "create.txt");
        const std::string shown = "password of SysTech (shown only now): ";
        const size_t at = made.find(shown);
        // Without this return, npos plus the length of shown would wrap to a small offset, and
        // substr would give unrelated text or throw.
        if (at == std::string::npos) return "";
        // The password runs to the end of its line. With shown (38 characters) found at 10 and the
        // line break at 60, it starts at 48 and is 60 - 10 - 38 = 12 characters long.
        return made.substr(at + shown.size(), made.find('\n', at) - at - shown.size());
    }

    // Runs the program on the test's control file; its output in Root/<name>, its exit code back.
    int Program(const std::vector<std::string>& arguments, const std::string& name, const std::string& environment,
                const std::string& input = "", const std::string& controlFile = "Control.txt") const {
        const fs::path inputFile = Root / (name + ".in");
        // The temporary stream closes at the end of this statement, so the input is written before
        // the shell opens it. Empty input gives the program an immediate end of file.
        std::ofstream(inputFile) << input;
        // env drops both password variables inherited from the test run, then sets those in
        // environment. That string stays unquoted so that it can hold several assignments
        // separated by spaces; a value must therefore contain no space or shell character. A run
        // killed after 120 seconds returns neither 0 nor 1, the codes the tests expect.
        std::string command = "timeout -s KILL 120 env -u MOLVEX_SYSTECH_PASSWORD -u MOLVEX_ADMIN_PASSWORD " +
                              environment + " '" + std::string(MOLVEX_SERVER_EXE) +
                              "' 'CONTROLFILE=" + (Root / controlFile).string() + "'";
        // Single quotes keep spaces in paths intact, but an argument must not contain a single
        // quote itself.
        for (const std::string& argument : arguments) command += " '" + argument + "'";
        // Error output joins the same file, so Output also holds the messages of failed commands.
        command += " < '" + inputFile.string() + "' > '" + (Root / name).string() + "' 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code; a shell ended by a signal gives
        // -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output(const std::string& name) const { return ReadFile(Root / name); }

    bool Loaded(const std::string& database, const std::string& adminPassword) const {
        const TResponse connect =
            Send(Port, "POST", "/api/Connect", "Database=" + database + "\nUser=Admin\nPassword=" + adminPassword);
        // Only a missing database counts as not loaded. Any other refusal, such as a wrong
        // password, fails the test instead of passing as a plain false.
        EXPECT_TRUE(connect.StatusLine == "HTTP/1.1 200 OK" ||
                    connect.Body.find("Database not found.") != std::string::npos)
            << connect.Body;
        return connect.StatusLine == "HTTP/1.1 200 OK";
    }
};

TEST_F(DatabaseCommands, ListCreateLoadAndUnloadWithTheControlFileFollowing) {
    const std::string password = "MOLVEX_SYSTECH_PASSWORD=" + SysTechPassword();
    const std::string demo = (Root / "Data" / "Demo").string();
    const std::string sales = (Root / "Data" / "Sales").string();

    ASSERT_EQ(Program({"DATABASES"}, "list.txt", password), 0) << Output("list.txt");
    // Searching backwards from position 0 can match only at the very start, so 0 means the output
    // begins with the heading.
    EXPECT_EQ(Output("list.txt").rfind("Database  Directory", 0), 0u) << Output("list.txt");
    // The name is padded to the heading's column: "Database" and two spaces make 10 characters, as
    // do "Demo" and six.
    EXPECT_NE(Output("list.txt").find("\nDemo      " + demo + "  "), std::string::npos) << Output("list.txt");

    // Created by the running server; without UPDATE the control file stays as it was.
    ASSERT_EQ(Program({"CREATEDATABASE=" + sales}, "create-sales.txt", password + " MOLVEX_ADMIN_PASSWORD=pw2"), 0)
        << Output("create-sales.txt");
    EXPECT_TRUE(Loaded("Sales", "pw2"));
    EXPECT_EQ(ReadFile(Root / "Control.txt").find(sales), std::string::npos);
    ASSERT_EQ(Program({"UNLOADDATABASE=Sales", "SAVE=TRUE"}, "unload-sales.txt", password), 0)
        << Output("unload-sales.txt");
    EXPECT_FALSE(Loaded("Sales", "pw2"));

    ASSERT_EQ(Program({"LOADDATABASE=" + sales, "UPDATE"}, "load.txt", password), 0) << Output("load.txt");
    // The whole output is compared, so an additional line, even on standard error, fails the test.
    EXPECT_EQ(Output("load.txt"), "MolvexServer: OK\nMolvexServer: database directory " + sales +
                                      " added to control file " + (Root / "Control.txt").string() + "\n");
    // The password given at creation still works, so Admin's logon survived the unload and the
    // load from the directory.
    EXPECT_TRUE(Loaded("Sales", "pw2"));
    EXPECT_NE(ReadFile(Root / "Control.txt").find("DatabaseDirectory=" + sales + "\r\n"), std::string::npos);

    // An unload must say whether to save first.
    EXPECT_EQ(Program({"UNLOADDATABASE=Demo"}, "unsure.txt", password), 1);
    EXPECT_EQ(Output("unsure.txt"), "MolvexServer: UNLOADDATABASE needs SAVE=TRUE or SAVE=FALSE.\n");
    // The refused command left the database loaded.
    EXPECT_TRUE(Loaded("Demo", "secret"));

    ASSERT_EQ(Program({"UNLOADDATABASE=Demo", "SAVE=FALSE", "UPDATE"}, "unload.txt", password), 0)
        << Output("unload.txt");
    EXPECT_FALSE(Loaded("Demo", "secret"));
    const std::string control = ReadFile(Root / "Control.txt");
    EXPECT_EQ(control.find("DatabaseDirectory=" + demo + "\r\n"), std::string::npos) << control;
    EXPECT_NE(control.find("DatabaseDirectory=" + sales + "\r\n"), std::string::npos) << control;

    // The session now finds the only loaded database through the control file's directories.
    ASSERT_EQ(Program({"DATABASES"}, "list-sales.txt", password), 0) << Output("list-sales.txt");
    EXPECT_NE(Output("list-sales.txt").find("\nSales     " + sales), std::string::npos) << Output("list-sales.txt");
    // This searches the directory paths too, so Root's own path must not contain the name.
    EXPECT_EQ(Output("list-sales.txt").find("Demo"), std::string::npos) << Output("list-sales.txt");
    EXPECT_EQ(Program({"SAVEDATABASE=Demo"}, "save-demo.txt", password), 1);
    EXPECT_EQ(Output("save-demo.txt"), "MolvexServer: Error: Database not found.; Database=DEMO\n");
}

TEST_F(DatabaseCommands, AWrongPasswordOfSysTechPrintsTheErrorOfConnect) {
    // Without the environment's password, standard input gives it. First the right one: failed
    // logons make the next ones wait.
    EXPECT_EQ(Program({"RELOADDATABASE=Demo"}, "reload.txt", "", SysTechPassword() + "\n"), 0) << Output("reload.txt");
    EXPECT_EQ(Output("reload.txt"), "MolvexServer: OK\n");
    EXPECT_EQ(Program({"RELOADDATABASE=Demo"}, "stdin.txt", "", "nope\n"), 1);
    EXPECT_EQ(Output("stdin.txt"), "MolvexServer: Error: User or password wrong.; User=SYSTECH\n");
    EXPECT_EQ(Program({"DATABASES"}, "wrong.txt", "MOLVEX_SYSTECH_PASSWORD=wrong"), 1);
    EXPECT_NE(Output("wrong.txt").find("MolvexServer: Error: "), std::string::npos) << Output("wrong.txt");
}

// The server speaks TLS with a self-signed certificate whose name is not the loopback address's.
class DatabaseCommandsOverTls : public DatabaseCommands {
protected:
    void BeforeStart() override {
        // Both certificates carry the same subject, so the one in Other.txt differs by its key and
        // not by its name.
        for (const char* name : {"server", "other"}) {
            const std::string command =
                "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
                "-subj /CN=molvex.example -keyout '" +
                (Root / (std::string(name) + ".key")).string() + "' -out '" +
                (Root / (std::string(name) + ".crt")).string() + "' > /dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "BuiltInTls=True\nBuiltInTlsCertificateFile=" << (Root / "server.crt").string()
            << "\nBuiltInTlsKeyFile=" << (Root / "server.key").string() << "\n";
        DatabaseCommands::BeforeStart();
    }
};

TEST_F(DatabaseCommandsOverTls, TheClientTrustsOnlyTheConfiguredCertificate) {
    const std::string password = "MOLVEX_SYSTECH_PASSWORD=" + SysTechPassword();
    // This succeeds although the certificate names molvex.example and the client connects to
    // 127.0.0.1.
    ASSERT_EQ(Program({"DATABASES"}, "list.txt", password), 0) << Output("list.txt");
    EXPECT_NE(Output("list.txt").find("\nDemo "), std::string::npos) << Output("list.txt");

    // The same server, but a control file that names another certificate.
    std::ofstream(Root / "Other.txt") << Replaced(ReadFile(Root / "Control.txt"), (Root / "server.crt").string(),
                                                  (Root / "other.crt").string());
    EXPECT_EQ(Program({"DATABASES"}, "other.txt", password, "", "Other.txt"), 1);
    // Only the beginning is compared, which leaves open what follows the reason for the failure.
    EXPECT_EQ(Output("other.txt")
                  .rfind("MolvexServer: TLS handshake failed (127.0.0.1 port " + std::to_string(Port) +
                             "): certificate verify failed",
                         0),
              0u)
        << Output("other.txt");
}

}  // namespace
}  // namespace molvex::test

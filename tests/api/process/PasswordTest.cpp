// The built-in users' passwords as an administrator sets them: INIT and CREATEDATABASE replace the
// initial password by random ones shown once, SETPASSWORD sets one in the control file, and the
// server started on that file takes only those.
#include <string>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// Runs the program with the arguments, standard input from the text, and its output in the file;
// the exit code. The environment is cleared of the password variables first, then given those
// of environment ("NAME=value" words for env). A program that runs on, as a server would, is
// killed after a minute.
int RunProgram(const std::vector<std::string>& arguments, const fs::path& output, const std::string& environment = "",
               const std::string& input = "") {
    const fs::path inputFile = output.string() + ".in";
    std::ofstream(inputFile) << input;
    std::string command =
        "timeout -s KILL 60 env -u MOLVEX_NEW_PASSWORD -u MOLVEX_SYS_PASSWORD -u MOLVEX_SYSTECH_PASSWORD " +
        environment + " '" + std::string(MOLVEX_SERVER_EXE) + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    command += " < '" + inputFile.string() + "' > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The password the program showed once for the user; empty when it showed none.
std::string ShownPassword(const std::string& output, const std::string& user) {
    const std::string start = "MolvexServer: password of " + user + " (shown only now): ";
    const size_t at = output.find(start);
    if (at == std::string::npos) return "";
    const size_t from = at + start.size();
    return output.substr(from, output.find('\n', from) - from);
}

// The value of a control file's line.
std::string ControlValue(const std::string& file, const std::string& key) {
    const size_t at = file.find("\n" + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return file.substr(from, file.find('\r', from) - from);
}

// The Uid of a new session on Demo; empty when the logon is refused.
std::string Logon(uint16_t port, const std::string& user, const std::string& password) {
    const TResponse connect =
        Send(port, "POST", "/api/Connect", "Database=Demo\nUser=" + user + "\nPassword=" + password);
    const size_t at = connect.Body.find("\"records\":[[\"");
    if (at == std::string::npos) {
        EXPECT_NE(connect.Body.find("User or password wrong."), std::string::npos) << connect.Body;
        return "";
    }
    const size_t from = connect.Body.find("\",\"", at) + 3;
    return connect.Body.substr(from, connect.Body.find('"', from) - from);
}

// A run directory made by INIT, as the first run of scripts/run makes it, with the database Demo
// made by CREATEDATABASE; the server listens on a free port of the loopback address.
class FreshRunDirectory : public ServerProcess {
protected:
    void BeforeStart() override {
        fs::remove(Root / "Control.txt");
        ASSERT_EQ(RunProgram({"INIT=" + Root.string()}, Root / "init.txt"), 0) << ReadFile(Root / "init.txt");
        Init = ReadFile(Root / "init.txt");
        ControlFile = ReadFile(Root / "Control.txt");
        // The hashes INIT made keep the default iterations; Admin's may take fewer.
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "DataServicePort=" << Port << "\r\nBuiltInIp=127.0.0.1\r\nPasswordIterations=1000\r\n";
        ASSERT_EQ(RunProgram({"CONTROLFILE=" + (Root / "Control.txt").string(),
                              "CREATEDATABASE=" + (Root / "Data" / "Demo").string()},
                             Root / "create.txt", "MOLVEX_ADMIN_PASSWORD=secret"),
                  0)
            << ReadFile(Root / "create.txt");
    }

    std::string Init;
    std::string ControlFile;
};

TEST_F(FreshRunDirectory, TheBuiltInUsersLogOnOnlyWithThePasswordsShownOnce) {
    const std::string sys = ShownPassword(Init, "Sys");
    const std::string sysTech = ShownPassword(Init, "SysTech");
    ASSERT_EQ(sys.size(), 24u) << Init;
    ASSERT_EQ(sysTech.size(), 24u) << Init;
    EXPECT_NE(sys, sysTech);
    // The file keeps only the hashes.
    EXPECT_EQ(ControlValue(ControlFile, "SysPasswordHash").rfind("pbkdf2-sha512$", 0), 0u) << ControlFile;
    EXPECT_EQ(ControlFile.find(sys), std::string::npos);
    EXPECT_EQ(ControlFile.find(sysTech), std::string::npos);
    // The database made afterwards left the passwords the administrator was shown.
    const std::string create = ReadFile(Root / "create.txt");
    EXPECT_EQ(ShownPassword(create, "Sys"), "") << create;
    const std::string now = ReadFile(Root / "Control.txt");
    EXPECT_EQ(ControlValue(now, "SysPasswordHash"), ControlValue(ControlFile, "SysPasswordHash"));
    EXPECT_EQ(ControlValue(now, "SysTechPasswordHash"), ControlValue(ControlFile, "SysTechPasswordHash"));

    // Each logon of a built-in user here runs PBKDF2 with the default iterations, so there are few.
    // The failure comes last: it makes the next logon of this client wait.
    EXPECT_EQ(Logon(Port, "Sys", sys).size(), 64u);
    EXPECT_EQ(Logon(Port, "Admin", "secret").size(), 64u);
    EXPECT_EQ(Logon(Port, "Sys", "qrtm"), "");
    // Nothing at the start warns of an initial password.
    EXPECT_EQ(ReadFile(Root / "output.txt").find("initial password"), std::string::npos)
        << ReadFile(Root / "output.txt");
}

TEST_F(ServerProcess, AStartWarnsWhileABuiltInUserHasTheInitialPassword) {
    // The fixture's control file holds no hashes, so both users still have the initial password.
    const std::string output = ReadFile(Root / "output.txt");
    EXPECT_NE(output.find("the built-in user Sys has the initial password, which logs on from this computer only; "
                          "set one with SETPASSWORD=Sys\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("the built-in user SysTech has the initial password, which logs on from this computer "
                          "only; set one with SETPASSWORD=SysTech\n"),
              std::string::npos)
        << output;
    // The system log says it too, for a server whose standard error nobody reads.
    std::string log;
    for (const auto& entry : fs::directory_iterator(Root / "Log"))
        if (entry.path().filename().string().starts_with("System_")) log += ReadFile(entry.path());
    EXPECT_NE(log.find("\"Warning: Initial password.\""), std::string::npos) << log;
    for (const char* user : {"Sys", "SysTech"})
        EXPECT_NE(log.find(std::string("\"User=") + user + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"Message=Logons with the initial password are allowed from this computer only; set a "
                       "password with the command line option SETPASSWORD=SysTech.\""),
              std::string::npos)
        << log;
}

// The database's fixture, where SETPASSWORD runs on the control file before the server starts:
// twice with passwords it refuses, then once with SysTech's new one from standard input.
class SetPassword : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        ServerProcessWithDatabase::BeforeStart();
        if (HasFatalFailure()) return;
        Before = ReadFile(Root / "Control.txt");
        const std::string control = "CONTROLFILE=" + (Root / "Control.txt").string();
        EmptyExit = RunProgram({control, "SETPASSWORD=SysTech"}, Root / "empty.txt", "MOLVEX_NEW_PASSWORD=", "x\n");
        AfterEmpty = ReadFile(Root / "Control.txt");
        BlankExit = RunProgram({control, "SETPASSWORD=SysTech"}, Root / "blank.txt", "", "two words\n");
        AfterBlank = ReadFile(Root / "Control.txt");
        SetExit = RunProgram({control, "setpassword=systech"}, Root / "set.txt", "", "Tech-New-1\n");
        After = ReadFile(Root / "Control.txt");
    }

    std::string Before, AfterEmpty, AfterBlank, After;
    int EmptyExit = 0, BlankExit = 0, SetExit = 0;
};

TEST_F(SetPassword, TheOldPasswordIsRefusedAfterItAndTheNewOneWorks) {
    // Refused passwords leave the file as it was.
    EXPECT_EQ(EmptyExit, 1);
    EXPECT_NE(ReadFile(Root / "empty.txt").find("MolvexServer: Empty password.\n"), std::string::npos)
        << ReadFile(Root / "empty.txt");
    EXPECT_EQ(AfterEmpty, Before);
    EXPECT_EQ(BlankExit, 1);
    EXPECT_NE(ReadFile(Root / "blank.txt").find("MolvexServer: Password contains blanks.\n"), std::string::npos)
        << ReadFile(Root / "blank.txt");
    EXPECT_EQ(AfterBlank, Before);

    ASSERT_EQ(SetExit, 0) << ReadFile(Root / "set.txt");
    EXPECT_EQ(After.find("Tech-New-1"), std::string::npos);
    EXPECT_EQ(ControlValue(After, "SysTechPasswordHash").rfind("pbkdf2-sha512$1000$", 0), 0u) << After;
    EXPECT_EQ(ControlValue(After, "SysPasswordHash"), ControlValue(Before, "SysPasswordHash"));

    // The control file of the fixture had no hashes: CREATEDATABASE gave both users new passwords.
    const std::string create = ReadFile(Root / "create.txt");
    const std::string old = ShownPassword(create, "SysTech");
    ASSERT_FALSE(old.empty()) << create;
    // The failure comes last: it makes the next logon of this client wait.
    EXPECT_EQ(Logon(Port, "SysTech", "Tech-New-1").size(), 64u);
    EXPECT_EQ(Logon(Port, "Sys", ShownPassword(create, "Sys")).size(), 64u);
    EXPECT_EQ(Logon(Port, "SysTech", old), "");
}

}  // namespace
}  // namespace molvex::test

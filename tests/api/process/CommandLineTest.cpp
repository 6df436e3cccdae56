// The program's tasks as a shell runs them: they end on Ctrl+C and SIGTERM like any program, a
// control file they cannot read stops them before they do anything, and a server started on values
// out of range runs on the defaults and says so.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The program started with the arguments, its standard input the read end of a pipe the test keeps
// open (so a read waits) or a terminal the test holds, its output in a file. No password comes from
// the environment.
class TTask {
public:
    TTask(const std::vector<std::string>& arguments, const fs::path& output, int terminal = -1) {
        if (::pipe(FInput) != 0) return;
        if (terminal >= 0) ::dup2(terminal, FInput[0]);
        std::vector<std::string> words = {MOLVEX_SERVER_EXE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> settings;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!std::string(*variable).starts_with("MOLVEX_")) settings.push_back(*variable);
        std::vector<char*> environment;
        for (std::string& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, FInput[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, FInput[1]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&FPid, words[0].c_str(), &actions, nullptr, argv.data(), environment.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(FInput[0]);
    }
    ~TTask() {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        ::close(FInput[1]);
    }
    TTask(const TTask&) = delete;
    TTask& operator=(const TTask&) = delete;

    pid_t Pid() const { return FPid; }
    // Whether it came to wait in the system call (a number of <sys/syscall.h>) within the time.
    bool WaitsIn(long call, std::chrono::seconds time) const {
        const auto end = std::chrono::steady_clock::now() + time;
        const std::string prefix = std::to_string(call) + " ";
        while (std::chrono::steady_clock::now() < end) {
            if (ReadFile("/proc/" + std::to_string(FPid) + "/syscall").starts_with(prefix)) return true;
            std::this_thread::sleep_for(kWaitStep);
        }
        return false;
    }
    // Whether it ended within the time; its wait status in status.
    bool Ended(std::chrono::seconds time, int& status) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return true;
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        return false;
    }

private:
    int FInput[2] = {-1, -1};
    pid_t FPid = -1;
};

class CommandLineProcess : public ::testing::Test {
protected:
    void SetUp() override { Root = MakeTempDir("CommandLineProcess"); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    std::string ControlFile() const { return "CONTROLFILE=" + (Root / "Control.txt").string(); }

    fs::path Root;
};

TEST_F(CommandLineProcess, ATaskThatWaitsEndsOnTheStopSignals) {
    ASSERT_EQ(::mkfifo((Root / "cert.pem").c_str(), 0600), 0);
    std::ofstream(Root / "Control.txt") << "BuiltInTls=True\nBuiltInTlsCertificateFile=" << (Root / "cert.pem").string()
                                        << "\nBuiltInTlsKeyFile=" << (Root / "cert.pem").string() << "\n";
    const std::string before = ReadFile(Root / "Control.txt");
    struct TCase {
        const char* Task;
        long Call;
        int Signal;
    };
    // SETPASSWORD waits for the password on standard input, CHECKTLS for a writer of the FIFO.
    for (const TCase& c : {TCase{"SETPASSWORD=Sys", SYS_read, SIGTERM}, TCase{"CHECKTLS", SYS_openat, SIGINT}}) {
        SCOPED_TRACE(c.Task);
        TTask task({ControlFile(), c.Task}, Root / "output.txt");
        ASSERT_GT(task.Pid(), 0);
        ASSERT_TRUE(task.WaitsIn(c.Call, std::chrono::seconds(60))) << ReadFile(Root / "output.txt");
        int status = 0;
        ASSERT_EQ(::kill(task.Pid(), c.Signal), 0);
        ASSERT_TRUE(task.Ended(std::chrono::seconds(5), status)) << "only SIGKILL ends it";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << status;
        EXPECT_EQ(ReadFile(Root / "Control.txt"), before);
    }

    // At a terminal the password is read without echo; Ctrl+C turns it back on for the shell.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    const auto echo = [terminal] {
        termios mode{};
        return ::tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    };
    ASSERT_TRUE(echo());
    {
        TTask task({ControlFile(), "SETPASSWORD=Sys"}, Root / "output.txt", terminal);
        ASSERT_GT(task.Pid(), 0);
        ASSERT_TRUE(task.WaitsIn(SYS_read, std::chrono::seconds(60))) << ReadFile(Root / "output.txt");
        EXPECT_FALSE(echo());
        EXPECT_EQ(ReadFile(Root / "output.txt"), "New password of Sys: ");
        ASSERT_EQ(::kill(task.Pid(), SIGINT), 0);
        int status = 0;
        ASSERT_TRUE(task.Ended(std::chrono::seconds(5), status));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
        EXPECT_TRUE(echo());
    }
    ::close(terminal);
    ::close(master);
}

// Read as the defaults, the file would start a server on another port with the initial passwords,
// and a task that writes it would replace its databases and password hashes. A file whose bytes are
// no text, and one that decodes to text without a key (a UTF-16 mark or a NUL byte before UTF-8
// text), are refused alike.
TEST_F(CommandLineProcess, AControlFileThatIsNoTextStopsEveryTask) {
    // Of an even length, so that it decodes as UTF-16 without fault.
    const std::string text = "DatabaseDirectory=/srv/Demo\r\nSysPasswordHash=kept\r\nDataServicePort=1\r\n";
    const std::string noText = "It is no text in UTF-8 or UTF-16.", noKey = "It holds no setting of a control file.";
    const std::pair<std::string, const std::string&> files[] = {
        {"DatabaseDirectory=/srv/Gr\xFCn\r\nSysPasswordHash=kept\r\nDataServicePort=1\r\n", noText},
        {"\xFF\xFE" + text, noKey},
        {std::string("D\0", 2) + text.substr(2), noKey},
    };
    const std::vector<std::vector<std::string>> tasks = {
        {"PROCESS"},         {"CREATEDATABASE=" + (Root / "Demo").string()},
        {"SETPASSWORD=Sys"}, {"CONFIG", "SET=DataServicePort=9100"},
        {"CHECKTLS"},
    };
    for (const auto& [bytes, reason] : files) {
        std::ofstream(Root / "Control.txt", std::ios::binary | std::ios::trunc) << bytes;
        const std::string message =
            "MolvexServer: Cannot read file \"" + (Root / "Control.txt").string() + "\". " + reason + "\n";
        for (const std::vector<std::string>& words : tasks) {
            SCOPED_TRACE(reason + " " + words.front());
            std::vector<std::string> arguments = {ControlFile()};
            arguments.insert(arguments.end(), words.begin(), words.end());
            TTask task(arguments, Root / "output.txt");
            ASSERT_GT(task.Pid(), 0);
            int status = 0;
            ASSERT_TRUE(task.Ended(std::chrono::seconds(60), status));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_NE(ReadFile(Root / "output.txt").find(message), std::string::npos) << ReadFile(Root / "output.txt");
            EXPECT_EQ(ReadFile(Root / "Control.txt"), bytes);
            EXPECT_FALSE(fs::exists(Root / "Demo"));
        }
    }
}

TEST_F(CommandLineProcess, AWaitThatIsNoNumberStartsNothing) {
    TTask task({ControlFile(), "PROCESS", "WAIT=abc"}, Root / "output.txt");
    ASSERT_GT(task.Pid(), 0);
    int status = 0;
    ASSERT_TRUE(task.Ended(std::chrono::seconds(60), status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadFile(Root / "output.txt"), "MolvexServer: WAIT=abc is no number of seconds (0 to 600).\n");
}

// INIT takes the command line's changes of the control file, into a new file as into one already
// there; a change the key cannot hold, or an option INIT does not read, refuses the whole line and
// makes nothing.
TEST_F(CommandLineProcess, InitTakesTheChangesGivenBesideIt) {
    const fs::path run = Root / "run";
    const auto exitCode = [&](std::vector<std::string> arguments) {
        TTask task(arguments, Root / "output.txt");
        int status = 0;
        if (task.Pid() <= 0 || !task.Ended(std::chrono::seconds(60), status) || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    const std::string init = "INIT=" + run.string();
    const struct {
        std::vector<std::string> Arguments;
        std::string Output;
    } refused[] = {
        {{init, "SET=DataServicePort=0"}, "MolvexServer: DataServicePort=0 is out of range (1 to 65535).\n"},
        {{init, "SAVEAS=" + (Root / "other.txt").string()}, "MolvexServer: SAVEAS is not used with INIT.\n"},
        {{ControlFile(), init}, "MolvexServer: CONTROLFILE is not used with INIT.\n"},
        {{init, "WAIT=5"}, "MolvexServer: WAIT is not used with INIT.\n"},
        {{init, "CONFIG"}, "MolvexServer: INIT and CONFIG cannot be given together.\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Arguments.back());
        EXPECT_EQ(exitCode(c.Arguments), 1);
        EXPECT_EQ(ReadFile(Root / "output.txt"), c.Output);
        EXPECT_FALSE(fs::exists(run));
        EXPECT_FALSE(fs::exists(Root / "other.txt"));
    }

    ASSERT_EQ(exitCode({init, "SET=DataServicePort=19999", "ADD=AllowedClientIp=10.0.0.1"}), 0)
        << ReadFile(Root / "output.txt");
    std::string text = ReadFile(run / "Control.txt");
    EXPECT_NE(text.find("DataServicePort=19999"), std::string::npos) << text;
    EXPECT_NE(text.find("10.0.0.1"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_directory(run / "Data"));
    // A file already there keeps its passwords and takes the changes as well.
    const auto hashes = [](const std::string& file) { return file.substr(file.find("SysPasswordHash=")); };
    const std::string before = hashes(text);
    ASSERT_EQ(exitCode({init, "SET=DataServicePort=19998"}), 0) << ReadFile(Root / "output.txt");
    text = ReadFile(run / "Control.txt");
    EXPECT_NE(text.find("DataServicePort=19998"), std::string::npos) << text;
    EXPECT_EQ(hashes(text).substr(0, 100), before.substr(0, 100));
}

// The database's fixture, started on a control file whose request line limit would refuse every
// logon and whose web port the system would pick.
class CorrectedLimits : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        ServerProcessWithDatabase::BeforeStart();
        if (HasFatalFailure()) return;
        std::ofstream(Root / "Control.txt", std::ios::app) << "BuiltInMaxRequestLines=0\nWebServicePort=0\n";
    }
};

TEST_F(CorrectedLimits, TheServerRunsOnTheDefaultsAndSaysWhichItTook) {
    EXPECT_EQ(Connect().size(), 64u);
    const std::string output = ReadFile(Root / "output.txt");
    for (const char* correction :
         {"BuiltInMaxRequestLines=0 is out of range (1000 to 100000000). The default 1000000 is used.",
          "WebServicePort=0 is out of range (1 to 65535). The default 80 is used."}) {
        EXPECT_NE(output.find(std::string("MolvexServer: ") + correction + "\n"), std::string::npos) << output;
        std::string log;
        for (const fs::directory_entry& entry : fs::directory_iterator(Root / "Log"))
            if (entry.path().filename().string().starts_with("System_")) log += ReadFile(entry.path());
        EXPECT_NE(log.find(std::string("\"Message=") + correction + "\""), std::string::npos) << log;
    }
    StopServer();
}

}  // namespace
}  // namespace molvex::test

// The program under a service manager: with NOTIFY_SOCKET on a datagram socket of the test, SERVICE
// says when it is ready, keeps its start and stop alive, and says when it stops; a start that does
// not load every database ends the service but not a server in the foreground.
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// A datagram socket in the abstract namespace: no file, and no limit from a long test directory.
class TNotifySocket {
public:
    TNotifySocket() {
        static int made = 0;
        FName = "@molvex-service-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        FSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        FName.copy(address.sun_path, FName.size());
        address.sun_path[0] = 0;
        const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + FName.size());
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ::close(FSocket);
            FSocket = -1;
        }
    }
    ~TNotifySocket() {
        if (FSocket >= 0) ::close(FSocket);
    }
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;

    bool Bound() const { return FSocket >= 0; }
    const std::string& Name() const { return FName; }
    // The next message, or empty when none came within the time.
    std::string Receive(std::chrono::milliseconds timeout) const {
        timeval wait{static_cast<time_t>(timeout.count() / 1000),
                     static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        char buffer[4096];
        const ssize_t got = ::recv(FSocket, buffer, sizeof(buffer), 0);
        return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
    }

private:
    std::string FName;
    int FSocket = -1;
};

// The program is started by the test, in the mode each test names, with the database Demo in its
// control file.
class ServiceProcess : public ServerProcessWithDatabase {
protected:
    void SetUp() override {
        Root = test::MakeTempDir("ServiceProcess");
        Port = FreePort();
        ASSERT_NE(Port, 0);
        fs::create_directory(Root / "Log");
        std::ofstream(Root / "Control.txt")
            << "[Data Service]\nDataService=True\nDataServicePort=" << Port
            << "\nBuiltInIp=127.0.0.1\nPasswordIterations=1000\n[Log]\nLogDirectory=" << (Root / "Log").string()
            << "\nLogSystem=True\n";
        BeforeStart();
        ASSERT_TRUE(Notify.Bound());
    }

    void Spawn(const std::vector<std::string>& options) {
        const std::string program = MOLVEX_SERVER_EXE;
        std::vector<std::string> words = {program, "CONTROLFILE=" + (Root / "Control.txt").string()};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> arguments;
        for (std::string& word : words) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        std::vector<std::string> settings = {"NOTIFY_SOCKET=" + Notify.Name()};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!std::string(*variable).starts_with("NOTIFY_SOCKET=")) settings.push_back(*variable);
        std::vector<char*> environment;
        for (std::string& setting : settings) environment.push_back(setting.data());
        environment.push_back(nullptr);
        const std::string output = (Root / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawn(&Pid, program.c_str(), &actions, nullptr, arguments.data(), environment.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << program;
    }

    // The messages up to and with the first that holds what, or all that came until the program
    // ended or a minute passed.
    std::vector<std::string> ReceiveUntil(const std::string& what) {
        std::vector<std::string> messages;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < end) {
            const std::string message = Notify.Receive(std::chrono::milliseconds(200));
            if (!message.empty()) {
                messages.push_back(message);
                if (message.find(what) != std::string::npos) break;
            } else if (Pid > 0 && ::waitpid(Pid, &Ended, WNOHANG) == Pid) {
                Pid = -1;
                // What the program sent before it ended is still in the socket.
                for (std::string rest = Notify.Receive(std::chrono::milliseconds(50)); !rest.empty();
                     rest = Notify.Receive(std::chrono::milliseconds(50)))
                    messages.push_back(rest);
                break;
            }
        }
        return messages;
    }

    static size_t Find(const std::vector<std::string>& messages, const std::string& what) {
        for (size_t at = 0; at < messages.size(); ++at)
            if (messages[at].find(what) != std::string::npos) return at;
        return messages.size();
    }

    void AddMissingDatabase() {
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "DatabaseDirectory=" << (Root / "Missing").string() << "\n";
    }

    std::string Logged() const {
        std::string logged;
        for (const fs::directory_entry& entry : fs::directory_iterator(Root / "Log")) logged += ReadFile(entry.path());
        return logged;
    }

    TNotifySocket Notify;
    int Ended = 0;
};

TEST_F(ServiceProcess, ReadyOnlyOnceServingAfterAWaitThatKeepsTheStartAlive) {
    Spawn({"SERVICE=Alpha", "WAIT=2"});
    if (HasFatalFailure()) return;
    const std::vector<std::string> started = ReceiveUntil("READY=1");
    const size_t ready = Find(started, "READY=1");
    ASSERT_LT(ready, started.size()) << ReadFile(Root / "output.txt");
    // Served and with Demo loaded when the manager hears of it.
    EXPECT_TRUE(Listening());
    EXPECT_FALSE(Connect().empty());
    EXPECT_NE(started[ready].find("STATUS=Alpha: START SERVER: OK"), std::string::npos) << started[ready];
    // The two seconds of WAIT are reported as going on: at once, and once a second after.
    size_t extensions = 0;
    for (size_t at = 0; at < ready; ++at)
        if (started[at].starts_with("EXTEND_TIMEOUT_USEC=")) ++extensions;
    EXPECT_GE(extensions, 2u);

    ASSERT_EQ(::kill(Pid, SIGTERM), 0);
    const std::vector<std::string> stopped = ReceiveUntil("STOP SERVER");
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.front(), "STOPPING=1");
    EXPECT_NE(stopped.back().find("STATUS=Alpha: STOP SERVER: OK"), std::string::npos) << stopped.back();
    int status = 0;
    ASSERT_TRUE(WaitForExit(&status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Root / "output.txt");
}

TEST_F(ServiceProcess, ADatabaseThatDoesNotLoadEndsTheServiceAfterACleanStop) {
    AddMissingDatabase();
    for (const char* mode : {"SERVICE=Alpha", "PROCESS"}) {
        SCOPED_TRACE(mode);
        Spawn({mode});
        if (HasFatalFailure()) return;
        const std::vector<std::string> messages = ReceiveUntil("READY=1");
        ASSERT_EQ(Pid, -1) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(Ended) && WEXITSTATUS(Ended) == 1) << ReadFile(Root / "output.txt");
        EXPECT_EQ(Find(messages, "READY=1"), messages.size());
        if (std::string(mode) == "PROCESS") {
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            const size_t status = Find(messages, "STATUS=Alpha: START SERVER: ");
            ASSERT_LT(status, messages.size());
            EXPECT_NE(messages[status].find((Root / "Missing").string()), std::string::npos) << messages[status];
        }
        // The stop ran in full and wrote its log entry after the start's.
        const std::string logged = Logged();
        const size_t start = logged.rfind("START SERVER");
        ASSERT_NE(start, std::string::npos) << logged;
        EXPECT_NE(logged.find("STOP SERVER", start), std::string::npos) << logged;
        EXPECT_NE(ReadFile(Root / "output.txt").find("STOP SERVER: OK"), std::string::npos)
            << ReadFile(Root / "output.txt");
        EXPECT_FALSE(Listening());
    }
}

TEST_F(ServiceProcess, TheForegroundKeepsServingWhenADatabaseDoesNotLoad) {
    AddMissingDatabase();
    Spawn({});
    if (HasFatalFailure()) return;
    // The port answers first; Demo is there once it has loaded.
    const auto demo = [&] {
        return Send(Port, "POST", "/api/Connect", "Database=Demo\nUser=Admin\nPassword=secret").StatusLine ==
               "HTTP/1.1 200 OK";
    };
    for (int step = 0; step < kWaitSteps && !demo(); ++step) std::this_thread::sleep_for(kWaitStep);
    ASSERT_TRUE(demo()) << ReadFile(Root / "output.txt");
    EXPECT_NE(ReadFile(Root / "output.txt").find((Root / "Missing").string()), std::string::npos);
    // Not a service: the manager hears nothing.
    EXPECT_EQ(Notify.Receive(std::chrono::milliseconds(100)), "");
    StopServer();
}

}  // namespace
}  // namespace molvex::test

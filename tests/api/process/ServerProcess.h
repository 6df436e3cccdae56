// The fixture of the process tests: starts the built server program with a control file of its own
// on a free loopback port, sends it requests over real HTTP and stops it with SIGTERM, as a service
// manager would. Every wait is bounded; a server that does not answer fails the test and is killed.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace molvex::test {

namespace fs = std::filesystem;

inline constexpr int kWaitSteps = 600;
inline constexpr std::chrono::milliseconds kWaitStep{50};

inline uint16_t FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// source: the client's own loopback address (127.0.0.2 is another client than 127.0.0.1), when not
// the system's choice.
inline int Connect(uint16_t port, const char* source = nullptr) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (source != nullptr) {
        sockaddr_in own{};
        own.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &own.sin_addr);
        if (::bind(client, reinterpret_cast<sockaddr*>(&own), sizeof(own)) != 0) {
            ::close(client);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) return client;
    ::close(client);
    return -1;
}

struct TResponse {
    std::string StatusLine;
    std::string Head;  // the header lines after the status line, where a test keeps them
    std::string Body;
};

// One request on its own connection; the answer is read to the end of the connection, each read
// waiting at most seconds.
inline TResponse Send(uint16_t port, const std::string& method, const std::string& path, const std::string& body,
                      const char* source = nullptr, time_t seconds = 30) {
    TResponse response;
    const int client = Connect(port, source);
    if (client < 0) return response;
    timeval timeout{seconds, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!body.empty()) request += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    std::string answer;
    if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(client);
    const size_t lineEnd = answer.find("\r\n");
    const size_t headEnd = answer.find("\r\n\r\n");
    response.StatusLine = answer.substr(0, lineEnd);
    if (headEnd != std::string::npos) response.Body = answer.substr(headEnd + 4);
    return response;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A value of /proc/<pid>/status in kilobytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline long StatusKilobytes(pid_t pid, const std::string& key) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return -1;
}

// The sanitizer of the test build keeps freed blocks in quarantine, a quarter gigabyte by default:
// memory the server has given back would count as its own, and a server that many requests keep
// busy runs several times slower. A fixture that measures the server's memory or time holds one
// of these, so that the server it starts has a small quarantine.
class TSmallQuarantine {
public:
    TSmallQuarantine() {
        const char* options = std::getenv("ASAN_OPTIONS");
        FHad = options != nullptr;
        FOptions = options ? options : "";
        ::setenv("ASAN_OPTIONS", (FOptions + (FOptions.empty() ? "" : ":") + "quarantine_size_mb=16").c_str(), 1);
    }
    ~TSmallQuarantine() {
        if (FHad)
            ::setenv("ASAN_OPTIONS", FOptions.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
    }
    TSmallQuarantine(const TSmallQuarantine&) = delete;
    TSmallQuarantine& operator=(const TSmallQuarantine&) = delete;

private:
    std::string FOptions;
    bool FHad = false;
};

class ServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        Root = test::MakeTempDir("ServerProcess");
        Port = FreePort();
        ASSERT_NE(Port, 0);
        fs::create_directory(Root / "Log");
        // Few password iterations: every logon and every password set hashes with them.
        std::ofstream(Root / "Control.txt")
            << "[Data Service]\nDataService=True\nDataServicePort=" << Port
            << "\nBuiltInIp=127.0.0.1\nPasswordIterations=1000\n[Log]\nLogDirectory=" << (Root / "Log").string()
            << "\nLogSystem=True\n";
        BeforeStart();
        if (HasFailure()) return;
        StartServer();
    }

    // What a fixture prepares before the first start.
    virtual void BeforeStart() {}

    // Starts the program on the control file and waits until it listens.
    void StartServer() {
        const std::string program = MOLVEX_SERVER_EXE;
        const std::string controlFile = "CONTROLFILE=" + (Root / "Control.txt").string();
        const std::string output = (Root / "output.txt").string();
        std::vector<char*> arguments = {const_cast<char*>(program.c_str()), const_cast<char*>(controlFile.c_str())};
        if (!Foreground) arguments.push_back(const_cast<char*>("PROCESS"));
        arguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int spawned = posix_spawn(&Pid, program.c_str(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0) << program;

        for (int step = 0; step < kWaitSteps && !Listening(); ++step) {
            int status = 0;
            if (::waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = -1;
                FAIL() << "the server ended at start:\n" << ReadFile(Root / "output.txt");
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        ASSERT_TRUE(Listening()) << "the server did not listen:\n" << ReadFile(Root / "output.txt");
    }

    // Stops the program as a service manager would and checks that it ended cleanly.
    void StopServer() {
        ASSERT_EQ(::kill(Pid, SIGTERM), 0);
        int status = 0;
        ASSERT_TRUE(WaitForExit(&status)) << "the server did not end after SIGTERM";
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(Root / "output.txt");
        EXPECT_FALSE(Listening());
    }

    void TearDown() override {
        if (Pid > 0) {
            ::kill(Pid, SIGTERM);
            if (!WaitForExit(nullptr)) {
                ::kill(Pid, SIGKILL);
                ::waitpid(Pid, nullptr, 0);
            }
        }
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    bool Listening() const {
        const int client = Connect(Port);
        if (client < 0) return false;
        ::close(client);
        return true;
    }

    // True once the process has ended; its wait status in status.
    bool WaitForExit(int* status) {
        for (int step = 0; step < kWaitSteps; ++step) {
            int result = 0;
            if (::waitpid(Pid, &result, WNOHANG) == Pid) {
                Pid = -1;
                if (status) *status = result;
                return true;
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        return false;
    }

    fs::path Root;
    uint16_t Port = 0;
    pid_t Pid = -1;
    // In the foreground a start whose databases did not all load serves the others; under PROCESS
    // it ends as a failed start.
    bool Foreground = false;
};

// Every occurrence of from in text replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The control file's text with port as the number after "DataServicePort=".
inline std::string WithPort(std::string text, const std::string& port) {
    const std::string key = "DataServicePort=";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        at += key.size();
        text.replace(at, text.find_first_not_of("0123456789", at) - at, port);
    }
    return text;
}

// The databases the program made for the tests of this process, each kept with the control file it
// wrote and what it printed (the passwords it gave), by the control file it was made from and the
// umask it was made under. Making one runs
// the program as long as a test does; a copy is as good, since the files name neither the folder
// nor the port of the test.
class TMadeDatabases {
public:
    ~TMadeDatabases() {
        std::error_code ignored;
        if (!FRoot.empty()) fs::remove_all(FRoot, ignored);
    }
    static TMadeDatabases& Instance() {
        static TMadeDatabases instance;
        return instance;
    }
    // The folder with the kept Control.txt and Demo/, or an empty path.
    fs::path Find(const std::string& key) const {
        for (const auto& [made, folder] : FMade)
            if (made == key) return folder;
        return {};
    }
    fs::path Add(const std::string& key) {
        if (FRoot.empty()) FRoot = test::MakeTempDir("MadeDatabases");
        FMade.emplace_back(key, FRoot / std::to_string(FMade.size()));
        fs::create_directory(FMade.back().second);
        return FMade.back().second;
    }

private:
    fs::path FRoot;
    std::vector<std::pair<std::string, fs::path>> FMade;
};

// A server with the database Demo in its control file, whose user Admin has the password secret.
class ServerProcessWithDatabase : public ServerProcess {
protected:
    void BeforeStart() override {
        fs::create_directory(Root / "Data");
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // Kept and looked up with the test's folder and port taken out of the control file.
        const std::string folder = "<folder>";
        auto general = [&](const std::string& text) { return WithPort(Replaced(text, Root.string(), folder), "0"); };
        const std::string key = std::to_string(mask) + "\n" + general(ReadFile(Root / "Control.txt"));
        if (const fs::path made = TMadeDatabases::Instance().Find(key); !made.empty()) {
            fs::copy(made / "Demo", Root / "Data" / "Demo", fs::copy_options::recursive);
            fs::copy_file(made / "create.txt", Root / "create.txt");
            std::ofstream(Root / "Control.txt", std::ios::trunc)
                << WithPort(Replaced(ReadFile(made / "Control.txt"), folder, Root.string()), std::to_string(Port));
            return;
        }
        const std::string command = "MOLVEX_ADMIN_PASSWORD=secret '" + std::string(MOLVEX_SERVER_EXE) +
                                    "' 'CONTROLFILE=" + (Root / "Control.txt").string() +
                                    "' 'CREATEDATABASE=" + (Root / "Data" / "Demo").string() + "' > '" +
                                    (Root / "create.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Root / "create.txt");
        const fs::path made = TMadeDatabases::Instance().Add(key);
        fs::copy(Root / "Data" / "Demo", made / "Demo", fs::copy_options::recursive);
        fs::copy_file(Root / "create.txt", made / "create.txt");
        std::ofstream(made / "Control.txt") << general(ReadFile(Root / "Control.txt"));
    }

    // A new session of Admin; the Uid is the second value of the session record.
    std::string Connect() {
        const TResponse connect = Send(Port, "POST", "/api/Connect", "Database=Demo\nUser=Admin\nPassword=secret");
        EXPECT_EQ(connect.StatusLine, "HTTP/1.1 200 OK") << connect.Body;
        const std::string start = "\"records\":[[\"ADMIN\",\"";
        const size_t at = connect.Body.find(start);
        if (at == std::string::npos) return "";
        const size_t from = at + start.size();
        return connect.Body.substr(from, connect.Body.find('"', from) - from);
    }
};

}  // namespace molvex::test

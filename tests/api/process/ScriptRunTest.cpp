// Script runs over real HTTP: a run's answer, a sleeping run listed and stopped, a server stop
// that halts a sleeping run, runs racing the edits and deletes of their script, writes answered
// while a long text is checked, and the bounds of runs: their time, the runs a run starts, how
// many run at once, and a client that leaves.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

const std::string kOk = "HTTP/1.1 200 OK";

class ScriptRunProcess : public ServerProcessWithDatabase {
protected:
    void SetUp() override {
        ServerProcessWithDatabase::SetUp();
        if (HasFatalFailure()) return;
        Uid = Connect();
        ASSERT_FALSE(Uid.empty());
    }

    TResponse Run(const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + Uid + "\n" + body);
    }

    // With the session in the header, so that the body may pass the limit of a request without one.
    TResponse RunLarge(const std::string& command, const std::string& body) {
        TResponse response;
        const int client = molvex::test::Connect(Port);
        if (client < 0) return response;
        timeval timeout{30, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        const std::string request =
            "POST /api/" + command + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Uid " + Uid +
            "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        std::string answer;
        if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            for (ssize_t got; (got = ::recv(client, buffer, sizeof(buffer), 0)) > 0;)
                answer.append(buffer, static_cast<size_t>(got));
        }
        ::close(client);
        response.StatusLine = answer.substr(0, answer.find("\r\n"));
        if (const size_t headEnd = answer.find("\r\n\r\n"); headEnd != std::string::npos)
            response.Body = answer.substr(headEnd + 4);
        return response;
    }

    // The RunID of the one run that FIND names, once it is listed; empty after a bounded wait.
    std::string WaitForRun(const std::string& find) {
        const std::string start = "\",\"";
        for (int step = 0; step < kWaitSteps; ++step) {
            const TResponse shown = Run("Show%20Running%20Scripts", "Find=" + find);
            const size_t records = shown.Body.find("\"records\":[[");
            if (records != std::string::npos) {
                const size_t end = shown.Body.find("\"]]", records);
                const size_t from = shown.Body.rfind('"', end - 1) + 1;
                return shown.Body.substr(from, end - from);
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        return "";
    }

    // The number of runs Show Running Scripts lists.
    int RunningCount() {
        const std::string body = Run("Show%20Running%20Scripts", "").Body;
        const size_t at = body.find("\"Records=");
        return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + 9);
    }

    // Waits up to ten seconds for the runs to end; false when they still run.
    bool WaitForNoRuns() {
        for (int step = 0; step < 200 && RunningCount() != 0; ++step) std::this_thread::sleep_for(kWaitStep);
        return RunningCount() == 0;
    }

    std::string Uid;
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(ScriptRunProcess, ARunAnswersTheOutputTableOfItsInputs) {
    ASSERT_EQ(Run("Create%20Script", "Script=Sum\nLanguage=Pascal\nDouble=Total").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Sum\nText=AddOutput;\nText=SetOutput('Total', GetInput('a') + GetInput('b'));")
                  .StatusLine,
              kOk);
    const TResponse ran = Run("Run%20Script", "Script=Sum\nDoubleInput=[a].[2],[b].[3]");
    EXPECT_EQ(ran.StatusLine, kOk);
    EXPECT_NE(ran.Body.find(R"({"result":{"fields":[{"name":"Total","type":"Double"}],"records":[[5]]},)"
                            R"("statistic":["Records=1",)"),
              std::string::npos)
        << ran.Body;
}

// The reference names what a script can use, and nothing of a run's own: no Sleep, no ClientIp,
// no User.
TEST_F(ScriptRunProcess, TheReferenceLeavesOutWhatBelongsToARun) {
    const TResponse shown = Run("Show%20Script%20Commands", "");
    EXPECT_EQ(shown.StatusLine, kOk);
    EXPECT_NE(shown.Body.find("\"Records=190\""), std::string::npos) << shown.Body.substr(0, 200);
    EXPECT_NE(shown.Body.find("[\"Chr\","), std::string::npos);
    for (const char* name : {"[\"Sleep\",", "[\"ClientIp\",", "[\"User\","})
        EXPECT_EQ(shown.Body.find(name), std::string::npos) << name;
}

// A run asleep is listed by its custom id and stopped by its run id in any case: the stop answers
// at once and the run answers its own caller as if it had finished.
TEST_F(ScriptRunProcess, ASleepingRunIsListedAndStopped) {
    ASSERT_EQ(Run("Create%20Script", "Script=Sleeper\nLanguage=P\nDouble=x").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Sleeper\nText=AddOutput;\nText=SetOutput('x', 1);\nText=Sleep(600000);\n"
                                  "Text=SetOutput('x', 2);")
                  .StatusLine,
              kOk);
    TResponse ran;
    std::thread run([&] { ran = Run("Run%20Script", "Script=Sleeper\nCustomID=job1"); });
    const std::string runId = WaitForRun("JOB1");
    EXPECT_EQ(runId.size(), 32u) << runId;
    EXPECT_NE(Run("Show%20Running%20Scripts", "Find=JOB2").Body.find("\"records\":[]"), std::string::npos);

    const TResponse stopped = Run("Stop%20Running%20Script", "RunID=" + Lower(runId));
    EXPECT_EQ(stopped.StatusLine, kOk) << stopped.Body;
    run.join();
    EXPECT_EQ(ran.StatusLine, kOk) << ran.Body;
    EXPECT_NE(ran.Body.find(R"("records":[[1]])"), std::string::npos) << ran.Body;

    const TResponse again = Run("Stop%20Running%20Script", "RunID=" + runId);
    EXPECT_NE(again.Body.find("Script RunID not found."), std::string::npos) << again.Body;
}

// The server's stop halts a sleeping run rather than waiting out its sleep.
TEST_F(ScriptRunProcess, AServerStopHaltsASleepingRun) {
    ASSERT_EQ(Run("Create%20Script", "Script=Sleeper\nLanguage=B").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Sleeper\nText=Sleep 600000").StatusLine, kOk);
    std::thread run([&] { Run("Run%20Script", "Script=Sleeper\nCustomID=job1"); });
    ASSERT_FALSE(WaitForRun("JOB1").empty());
    const auto start = std::chrono::steady_clock::now();
    StopServer();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    run.join();
    RecordProperty("StopMilliseconds", static_cast<int>(took.count()));
}

// A search whose every try walks the rest of a text of half a million "a": the square of that,
// some minutes, unless it is stopped.
const std::string kLongSearch =
    "Text=var s: string; begin s := 'a'; while Length(s) < 524288 do s := s + s;\n"
    "Text=Strings1.FromRegEx(s + 'cb', 'a*b'); end.";

// A run inside a long library call is stopped by Stop Running Script: the call ends, and the run
// answers its caller.
TEST_F(ScriptRunProcess, ARunInsideALongLibraryCallIsStopped) {
    ASSERT_EQ(Run("Create%20Script", "Script=Search\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Search\n" + kLongSearch).StatusLine, kOk);
    TResponse ran;
    std::thread run([&] { ran = Run("Run%20Script", "Script=Search\nCustomID=search"); });
    const std::string runId = WaitForRun("SEARCH");
    EXPECT_FALSE(runId.empty());
    // The text is made at once; then the search goes on.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("Stop%20Running%20Script", "RunID=" + runId).StatusLine, kOk);
    run.join();
    // Loose: the search alone takes minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ran.StatusLine, kOk) << ran.Body;
    EXPECT_EQ(ran.Body.find("Error"), std::string::npos) << ran.Body;
}

// Runs race Set Script and Delete Script: every run answers whole, with a text that was the
// script's at some time, or finds no script.
TEST_F(ScriptRunProcess, RunsRacingEditsAndDeletesUseTheTextTheyStartedWith) {
    ASSERT_EQ(Run("Create%20Script", "Script=Race\nLanguage=P\nDouble=v").StatusLine, kOk);
    const auto text = [](int version) {
        return "Script=Race\nText=AddOutput;\nText=SetOutput('v', " + std::to_string(version) + ");";
    };
    ASSERT_EQ(Run("Set%20Script", text(0)).StatusLine, kOk);
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::vector<std::string> failures;
    std::mutex failuresLock;
    std::vector<std::thread> runs;
    for (int t = 0; t < 3; ++t)
        runs.emplace_back([&] {
            while (!done) {
                const TResponse ran = Run("Run%20Script", "Script=Race");
                bool versioned = false;
                const size_t at = ran.Body.find("\"records\":[[");
                if (ran.StatusLine == kOk && at != std::string::npos) {
                    const int value = std::atoi(ran.Body.c_str() + at + 12);
                    versioned = value >= 0 && value <= 20 && ran.Body.compare(at, 14 + std::to_string(value).size(),
                                                                              "\"records\":[[" + std::to_string(value) + "]]") == 0;
                }
                // Between a delete and the next text the script is there again, empty.
                const bool gone = ran.Body.find("Error: Not found.") != std::string::npos ||
                                  (ran.StatusLine == kOk && ran.Body.find("\"records\":[]") != std::string::npos);
                if (!versioned && !gone) {
                    std::lock_guard<std::mutex> guard(failuresLock);
                    failures.push_back(ran.StatusLine + " " + ran.Body);
                }
                ++answered;
            }
        });
    for (int version = 1; version <= 20; ++version) {
        EXPECT_EQ(Run("Set%20Script", text(version)).StatusLine, kOk);
        if (version % 5 == 0) {
            EXPECT_EQ(Run("Delete%20Script", "Script=Race").StatusLine, kOk);
            EXPECT_EQ(Run("Create%20Script", "Script=Race\nLanguage=P\nDouble=v").StatusLine, kOk);
        }
    }
    done = true;
    for (std::thread& run : runs) run.join();
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_GT(answered.load(), 0);
    EXPECT_TRUE(Listening());
}

// Check Script holds the database's lock only while it finds its script: writes sent one after
// another while a long text compiles are answered without waiting for the compile.
TEST_F(ScriptRunProcess, WritesAreAnsweredWhileALargeTextIsChecked) {
    ASSERT_EQ(Run("Create%20Script", "Script=Large\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Create%20Script", "Script=Other\nLanguage=P").StatusLine, kOk);
    std::string body = "Script=Large\nText=var x, s;\nText=begin\n";
    for (int i = 0; i < 40000; ++i)
        body += "Text=  x := x + " + std::to_string(i % 500) + "; s := 'line " + std::to_string(i % 500) + "';\n";
    body += "Text=end.";

    std::atomic<bool> checking{true};
    TResponse checked;
    const auto start = std::chrono::steady_clock::now();
    std::thread check([&] {
        checked = RunLarge("Check%20Script", body);
        checking = false;
    });
    int writes = 0;
    std::chrono::steady_clock::duration longest{};
    while (checking) {
        const auto asked = std::chrono::steady_clock::now();
        const TResponse write = Run("Set%20Script", "Script=Other\nText=x := " + std::to_string(writes) + ";");
        EXPECT_EQ(write.StatusLine, kOk) << write.Body;
        longest = std::max(longest, std::chrono::steady_clock::now() - asked);
        ++writes;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    check.join();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(checked.StatusLine, kOk);
    EXPECT_EQ(checked.Body.find("Error"), std::string::npos) << checked.Body.substr(0, 300);
    // Loose: no write waited for more than a small part of the check.
    EXPECT_GT(writes, 1);
    EXPECT_LT(longest, took / 4) << writes << " writes, the longest "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                                 << " ms, the check "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// A run that starts itself twice at every level stays within the depth of internal calls but
// would make runs without end; they all belong to the first, and stopping it stops them all.
TEST_F(ScriptRunProcess, StoppingARunStopsTheRunsItStarted) {
    ASSERT_EQ(Run("Create%20Script", "Script=Tree\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script",
                  "Script=Tree\nText=Sleep(20);\n"
                  "Text=Command1.Run('Run Script' + #13#10 + 'Script=Tree');\n"
                  "Text=Command1.Run('Run Script' + #13#10 + 'Script=Tree');")
                  .StatusLine,
              kOk);
    TResponse ran;
    std::thread run([&] { ran = Run("Run%20Script", "Script=Tree\nCustomID=top"); });
    const std::string runId = WaitForRun("TOP");
    // More runs than one user may start by requests of their own: those a run starts count as
    // the run's.
    for (int step = 0; step < kWaitSteps && RunningCount() < 12; ++step) std::this_thread::sleep_for(kWaitStep);
    EXPECT_GE(RunningCount(), 12);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run("Stop%20Running%20Script", "RunID=" + runId).StatusLine, kOk);
    run.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ran.StatusLine, kOk) << ran.Body;
    EXPECT_EQ(RunningCount(), 0);
}

// A run whose client closes its connection is halted: nobody would read its answer.
TEST_F(ScriptRunProcess, ARunWhoseClientLeavesIsHalted) {
    ASSERT_EQ(Run("Create%20Script", "Script=Sleeper\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Sleeper\nText=Sleep(600000);").StatusLine, kOk);
    const int client = test::Connect(Port);
    ASSERT_GE(client, 0);
    const std::string body = "Uid=" + Uid + "\nScript=Sleeper\nCustomID=left";
    const std::string request =
        "POST /api/Run%20Script HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    ASSERT_FALSE(WaitForRun("LEFT").empty());
    ::close(client);
    EXPECT_TRUE(WaitForNoRuns());
}

// A server whose stop may wait two seconds: the bound a test may set through the environment.
class ScriptStopBoundProcess : public ScriptRunProcess {
protected:
    void BeforeStart() override {
        ScriptRunProcess::BeforeStart();
        ::setenv("MOLVEX_TEST_STOP_SECONDS", "2", 1);
    }
    void SetUp() override {
        ScriptRunProcess::SetUp();
        ::unsetenv("MOLVEX_TEST_STOP_SECONDS");
    }
};

// SIGTERM while a run is inside a long library call ends the process within the stop's bound, and
// the database loads at the next start.
TEST_F(ScriptStopBoundProcess, SigtermDuringALongLibraryCallEndsTheProcessInTime) {
    ASSERT_EQ(Run("Create%20Script", "Script=Search\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Search\n" + kLongSearch).StatusLine, kOk);
    ASSERT_EQ(Run("Save%20Database", "").StatusLine, kOk);
    std::thread run([&] { Run("Run%20Script", "Script=Search\nCustomID=search"); });
    EXPECT_FALSE(WaitForRun("SEARCH").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(Pid, SIGTERM), 0);
    int status = 0;
    const bool ended = WaitForExit(&status);
    const auto took = std::chrono::steady_clock::now() - start;
    run.join();
    ASSERT_TRUE(ended) << "the server did not end after SIGTERM";
    // Loose: two seconds of bound.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_TRUE(WIFEXITED(status)) << status;

    StartServer();
    if (HasFatalFailure()) return;
    Uid = Connect();
    ASSERT_FALSE(Uid.empty());
    EXPECT_NE(Run("Get%20Script", "Script=Search").Body.find("FromRegEx"), std::string::npos);
}

// Servers with lower limits of script runs, from lines added to their control file.
class ScriptLimitProcess : public ScriptRunProcess, public ::testing::WithParamInterface<const char*> {
protected:
    void BeforeStart() override {
        ScriptRunProcess::BeforeStart();
        if (HasFatalFailure()) return;
        std::ofstream(Root / "Control.txt", std::ios::app) << "\n" << GetParam() << "\n";
    }
};

// Two seconds for a run: a loop of commands of a few tenths of a second each ends at the deadline,
// not thousands of commands later.
class ScriptTimeProcess : public ScriptLimitProcess {};

TEST_P(ScriptTimeProcess, ALoopOfSlowCommandsEndsAtTheDeadline) {
    ASSERT_EQ(Run("Create%20Script", "Script=Loop\nLanguage=P").StatusLine, kOk);
    // Each call looks through the forty thousand days of the calendar.
    ASSERT_EQ(Run("Set%20Script",
                  "Script=Loop\nText=while True do Command1.Run('Show Items' + #13#10 + 'Dimension=Day' + #13#10 + "
                  "'Find=x');")
                  .StatusLine,
              kOk);
    const auto start = std::chrono::steady_clock::now();
    const TResponse ran = Run("Run%20Script", "Script=Loop");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_NE(ran.Body.find("Time limit exceeded."), std::string::npos) << ran.Body;
}

INSTANTIATE_TEST_SUITE_P(TwoSeconds, ScriptTimeProcess, ::testing::Values("ScriptMaxSeconds=2"));

// With two runs asleep, a third is refused by the user's limit, the database's, or the share of
// the request threads that runs may hold (half of four); once they ended, runs start again.
class ScriptCapProcess : public ScriptLimitProcess {};

TEST_P(ScriptCapProcess, ARunPastTheLimitIsRefused) {
    ASSERT_EQ(Run("Create%20Script", "Script=Sleeper\nLanguage=P").StatusLine, kOk);
    ASSERT_EQ(Run("Set%20Script", "Script=Sleeper\nText=Sleep(600000);").StatusLine, kOk);
    ASSERT_EQ(Run("Create%20Script", "Script=Quick\nLanguage=P").StatusLine, kOk);
    std::vector<std::thread> sleepers;
    for (const char* id : {"first", "second"})
        sleepers.emplace_back([this, id] { Run("Run%20Script", std::string("Script=Sleeper\nCustomID=") + id); });
    const std::string first = WaitForRun("FIRST"), second = WaitForRun("SECOND");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());

    const TResponse refused = Run("Run%20Script", "Script=Quick");
    EXPECT_NE(refused.Body.find("Too many running scripts."), std::string::npos) << refused.Body;
    EXPECT_NE(refused.Body.find("Limit=2"), std::string::npos) << refused.Body;

    for (const std::string& runId : {first, second}) Run("Stop%20Running%20Script", "RunID=" + runId);
    for (std::thread& sleeper : sleepers) sleeper.join();
    const TResponse again = Run("Run%20Script", "Script=Quick");
    EXPECT_EQ(again.StatusLine, kOk);
    EXPECT_EQ(again.Body.find("Error"), std::string::npos) << again.Body;
}

INSTANTIATE_TEST_SUITE_P(Limits, ScriptCapProcess,
                         ::testing::Values("ScriptMaxRunsPerUser=2",
                                           "ScriptMaxRunsPerUser=0\nScriptMaxRunsPerDatabase=2",
                                           "ScriptMaxRunsPerUser=0\nBuiltInThreadPool=4"));

}  // namespace
}  // namespace molvex::test

// Stored commands over real HTTP: a stored command of two "Set Record" calls in a command group,
// run with a replacement; the replayed calls write their records and their own log entries. A
// command that runs itself twice ends at the server's bound on the calls of one run, or when the
// server stops.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The database's fixture with the read and write commands logged too.
class StoredCommandProcess : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        std::ofstream(Root / "Control.txt", std::ios::app) << "LogRead=True\nLogWrite=True\n";
        ServerProcessWithDatabase::BeforeStart();
    }
};

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST_F(StoredCommandProcess, AGroupReplaysItsCommandsCallsInTheCallersSession) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region,Year\nDouble=Amount").StatusLine, ok);
    EXPECT_EQ(run("Create%20Command", "Command=Fill").StatusLine, ok);
    const TResponse set = run("Set%20Command",
                              "Command=Fill\n"
                              "Text=Set Record\n"
                              "Text=Table=Sales\n"
                              "Text=Item=[Region].[North],[Year].[<Year>]\n"
                              "Text=Value=[Amount].[1.5]\n"
                              "Text=--\n"
                              "Text=Set Record\n"
                              "Text=Table=Sales\n"
                              "Text=Item=[Region].[South],[Year].[<Year>]\n"
                              "Text=Value=[Amount].[2]");
    ASSERT_EQ(set.StatusLine, ok) << set.Body;
    EXPECT_EQ(run("Create%20Command%20Group", "CommandGroup=Nightly").StatusLine, ok);
    EXPECT_EQ(run("Add%20Command%20Group%20Command", "CommandGroup=Nightly\nCommand=Fill").StatusLine, ok);

    const TResponse ran = run("Run%20Command%20Group", "CommandGroup=Nightly\nReplace=[<Year>].[2024]");
    ASSERT_EQ(ran.StatusLine, ok) << ran.Body;
    const TResponse records = run("Show%20Records", "Table=Sales");
    EXPECT_NE(records.Body.find(R"([["North","2024",1.5],["South","2024",2]])"), std::string::npos) << records.Body;

    // Each replayed call is logged as a request of its own, beside the run that made it.
    StopServer();
    if (HasFatalFailure()) return;
    std::string logged;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root / "Log")) logged += ReadFile(entry.path());
    std::erase(logged, '\r');
    EXPECT_EQ(Count(logged, "\"input\": [\n    \"Set Record\","), 2u) << logged;
    EXPECT_EQ(Count(logged, "\"input\": [\n    \"Run Command Group\","), 1u) << logged;
}

// The database's fixture with a bound on the calls of one run; 0: the control file sets none.
template <int MaxCalls>
class BoundedStoredCommandProcess : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        if (MaxCalls > 0)
            std::ofstream(Root / "Control.txt", std::ios::app) << "DataServiceMaxInternalCommands=" << MaxCalls << "\n";
        ServerProcessWithDatabase::BeforeStart();
    }

    // Twice runs itself twice, ignoring errors: its calls double with every level of nesting.
    std::string SetUpTwice() {
        const std::string uid = Connect();
        EXPECT_FALSE(uid.empty());
        const std::string call = "Text=Run Command\nText=Command=Twice\nText=IgnoreErrors=True\n";
        EXPECT_EQ(Send(Port, "POST", "/api/Create%20Command", "Uid=" + uid + "\nCommand=Twice").StatusLine,
                  "HTTP/1.1 200 OK");
        const TResponse set =
            Send(Port, "POST", "/api/Set%20Command", "Uid=" + uid + "\nCommand=Twice\n" + call + "Text=--\n" + call);
        EXPECT_EQ(set.StatusLine, "HTTP/1.1 200 OK") << set.Body;
        return uid;
    }
    // The sanitizer's build makes a call some fifty times dearer than the server's own: the answer
    // may take a minute.
    TResponse RunTwice(const std::string& uid) {
        return Send(Port, "POST", "/api/Run%20Command", "Uid=" + uid + "\nCommand=Twice\nIgnoreErrors=True", nullptr,
                    120);
    }
};

using SmallCallBoundProcess = BoundedStoredCommandProcess<1000>;
using LargeCallBoundProcess = BoundedStoredCommandProcess<1000000000>;
using DefaultCallBoundProcess = BoundedStoredCommandProcess<0>;

// The refusal of the call past the bound ends every nested run, whatever errors they ignore, and
// the server serves the next request.
TEST_F(SmallCallBoundProcess, ACommandThatRunsItselfTwiceEndsAtTheCallBound) {
    const std::string uid = SetUpTwice();
    ASSERT_FALSE(uid.empty());
    const TResponse ran = RunTwice(uid);
    EXPECT_EQ(ran.StatusLine, "HTTP/1.1 400 Bad Request") << ran.Body;
    EXPECT_NE(ran.Body.find(R"("data":["Error: Too many internal commands.","Commands=1000","Number=)"),
              std::string::npos)
        << ran.Body;
    const TResponse shown = Send(Port, "POST", "/api/Show%20Command", "Uid=" + uid + "\nCommand=Twice");
    EXPECT_NE(shown.Body.find(R"([["Twice","","","","","","","","","","",7]])"), std::string::npos) << shown.Body;
}

// Without a setting, a command that runs itself twice ends at a hundred thousand calls: the run
// holds the database's write lock throughout, and a bound of seconds (in the optimised build), not
// a minute, keeps every other request of the database waiting no longer than that.
TEST_F(DefaultCallBoundProcess, ACommandThatRunsItselfTwiceEndsAtTheDefaultBound) {
    const std::string uid = SetUpTwice();
    ASSERT_FALSE(uid.empty());
    const TResponse ran = RunTwice(uid);
    EXPECT_EQ(ran.StatusLine, "HTTP/1.1 400 Bad Request") << ran.Body;
    EXPECT_NE(ran.Body.find(R"("data":["Error: Too many internal commands.","Commands=100000","Number=)"),
              std::string::npos)
        << ran.Body;
}

// A stop of the server does not wait for the run to make its calls: the run ends between two
// calls and the program ends within seconds.
TEST_F(LargeCallBoundProcess, AStopEndsARunThatCallsItselfWithinSeconds) {
    const std::string uid = SetUpTwice();
    ASSERT_FALSE(uid.empty());
    TResponse ran;
    std::thread runner([&] { ran = RunTwice(uid); });
    // Time for the request to be read and its calls to be under way.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto stop = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(Pid, SIGTERM), 0);
    int status = 0;
    const bool ended = WaitForExit(&status);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stop);
    runner.join();
    ASSERT_TRUE(ended) << "the server did not end after SIGTERM";
    EXPECT_LT(seconds.count(), 10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Root / "output.txt");
    // The run answers its stop when its answer gets out before the connection closes.
    EXPECT_TRUE(ran.Body.empty() || ran.Body.find("Error: Database stopped.") != std::string::npos) << ran.Body;
}

}  // namespace
}  // namespace molvex::test

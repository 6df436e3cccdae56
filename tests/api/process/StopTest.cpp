// A stop of the program while a long write runs: the write gives up within seconds instead of
// running its course, the program ends, and the next start finds the database as it was saved.
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

std::string Numbers(int count) {
    std::string list;
    for (int number = 1; number <= count; ++number) list += (number > 1 ? "," : "") + std::to_string(number);
    return list;
}

TEST_F(ServerProcessWithDatabase, SigtermEndsALongCreateRecordsAndSavesNothingOfIt) {
    std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    // 1,000 by 1,000 by 10 items: the ten million records one request may create.
    for (const auto& [dimension, items] : {std::pair{"Alpha", 1000}, {"Beta", 1000}, {"Gamma", 10}}) {
        ASSERT_EQ(run("Create%20Dimension", std::string("Dimension=") + dimension).StatusLine, ok);
        ASSERT_EQ(run("Create%20Items", std::string("Dimension=") + dimension + "\nItem=" + Numbers(items)).StatusLine,
                  ok);
    }
    ASSERT_EQ(run("Create%20Table", "Table=Wide\nDimension=Alpha,Beta,Gamma\nDouble=Amount").StatusLine, ok);
    ASSERT_EQ(run("Set%20Records",
                  "Table=Wide\nRecord=[I].[Alpha].[1],[I].[Beta].[1],[I].[Gamma].[1],"
                  "[V].[Amount].[5]")
                  .StatusLine,
              ok);
    ASSERT_EQ(run("Save%20Database", "").StatusLine, ok);

    TResponse created;
    std::thread writer([&] { created = run("Create%20Records", "Table=Wide\nValue=[Amount].[1]"); });
    // Time for the request to be read and its write to be under way.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto stop = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(Pid, SIGTERM), 0);
    int status = 0;
    const bool ended = WaitForExit(&status);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - stop);
    writer.join();
    ASSERT_TRUE(ended) << "the server did not end after SIGTERM";
    EXPECT_LT(seconds.count(), 10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Root / "output.txt");
    // The write answers its stop when its answer gets out before the connection closes.
    EXPECT_TRUE(created.Body.empty() || created.Body.find("Database stopped.") != std::string::npos) << created.Body;

    StartServer();
    if (HasFatalFailure()) return;
    uid = Connect();
    ASSERT_FALSE(uid.empty());
    const TResponse records = run("Show%20Records", "Table=Wide");
    EXPECT_EQ(records.StatusLine, ok) << records.Body;
    EXPECT_NE(records.Body.find(R"("records":[["1","1","1",5]])"), std::string::npos) << records.Body;
}

}  // namespace
}  // namespace molvex::test

// Stored commands over real HTTP: a stored command of two "Set Record" calls in a command group,
// run with a replacement; the replayed calls write their records and their own log entries.
#include <fstream>
#include <string>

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

}  // namespace
}  // namespace molvex::test

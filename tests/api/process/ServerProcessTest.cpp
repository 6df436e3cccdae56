// The server program over real HTTP: answers, a clean stop on SIGTERM, the port held by the first
// server, and what a save keeps across a restart.
#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The first three requests run against the server that SetUp started. The log is read only after
// the stop, when the process has ended and can write no more.
TEST_F(ServerProcess, AnswersOverHttpAndStopsOnSigterm) {
    const TResponse test = Send(Port, "POST", "/api/Test", "Do=1");
    // Only the protocol prefix is compared, so the status code is left open; a failed connection
    // gives an empty line and fails here.
    EXPECT_EQ(test.StatusLine.substr(0, 9), "HTTP/1.1 ");
    EXPECT_NE(test.Body.find("No Uid."), std::string::npos) << test.StatusLine << "\n" << test.Body;

    EXPECT_EQ(Send(Port, "GET", "/api/Test", "").StatusLine, "HTTP/1.1 405 Method Not Allowed");

    const TResponse version = Send(Port, "POST", "/api/Show%20Version%20Info", "Latest=True");
    EXPECT_EQ(version.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_NE(version.Body.find("\"5.1.2\""), std::string::npos) << version.Body;
    // Latest=True has to leave the older entry out, so its absence is checked as well.
    EXPECT_EQ(version.Body.find("\"5.1.1\""), std::string::npos) << version.Body;

    StopServer();
    // A fatal assertion inside StopServer returns only from StopServer, so the test has to end
    // itself here.
    if (HasFatalFailure()) return;

    // The full stop ran: it wrote its System log entry after the start's.
    std::string logged;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root / "Log")) logged += ReadFile(entry.path());
    const size_t start = logged.find("START SERVER");
    ASSERT_NE(start, std::string::npos) << logged;
    // The search begins at the start's entry, so a stop logged before it would not count.
    EXPECT_NE(logged.find("STOP SERVER", start), std::string::npos) << logged;
}

TEST_F(ServerProcess, ASecondServerOnTheSamePortDoesNotStart) {
    const std::string program = MOLVEX_SERVER_EXE;
    // The same control file gives the second server the same port. Its output goes to a file of
    // its own, since output.txt belongs to the first.
    const std::string command = "'" + program + "' PROCESS 'CONTROLFILE=" + (Root / "Control.txt").string() + "' > '" +
                                (Root / "second.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(Root / "second.txt").find("START SERVER: Error: "), std::string::npos)
        << ReadFile(Root / "second.txt");
    // The first one still serves.
    EXPECT_EQ(Send(Port, "GET", "/api/Test", "").StatusLine, "HTTP/1.1 405 Method Not Allowed");
}

TEST_F(ServerProcessWithDatabase, DimensionsAndItemsSavedOverHttpAreThereAfterARestart) {
    // This is the fixture's Connect, which hides the free function of that name and returns the
    // session's Uid.
    std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const TResponse created = Send(Port, "POST", "/api/Create%20Dimension", "Uid=" + uid + "\nDimension=Region");
    EXPECT_EQ(created.StatusLine, "HTTP/1.1 200 OK") << created.Body;
    const TResponse items =
        Send(Port, "POST", "/api/Create%20Items", "Uid=" + uid + "\nDimension=Region\nItem=North,South");
    EXPECT_EQ(items.StatusLine, "HTTP/1.1 200 OK") << items.Body;
    // One Item value with a comma makes two items: North and South.
    EXPECT_NE(items.Body.find("\"New=2\""), std::string::npos) << items.Body;
    const TResponse saved = Send(Port, "POST", "/api/Save%20Database", "Uid=" + uid);
    EXPECT_EQ(saved.StatusLine, "HTTP/1.1 200 OK") << saved.Body;

    StopServer();
    if (HasFatalFailure()) return;
    // SetUp does not run again, so Root, Port and the saved Demo folder stay as they were; only
    // output.txt is truncated.
    StartServer();
    if (HasFatalFailure()) return;

    // The session ended with the server; a new one sees the saved items.
    EXPECT_NE(Send(Port, "POST", "/api/Alive", "Uid=" + uid).Body.find("Not connected."), std::string::npos);
    uid = Connect();
    ASSERT_FALSE(uid.empty());
    const TResponse shown = Send(Port, "POST", "/api/Show%20Items", "Uid=" + uid + "\nDimension=Region");
    EXPECT_EQ(shown.StatusLine, "HTTP/1.1 200 OK") << shown.Body;
    // North must come first with its other fields empty; South is matched by name alone.
    EXPECT_NE(shown.Body.find("\"records\":[[\"North\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"],"
                              "[\"South\","),
              std::string::npos)
        << shown.Body;
    EXPECT_NE(shown.Body.find("\"Records=2\""), std::string::npos) << shown.Body;
}

}  // namespace
}  // namespace molvex::test

// The log commands over real HTTP, on the log directory of the started program: which dated files
// the delete commands take, their date limits, and a delete while other requests are logged.
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

const std::string kOk = "HTTP/1.1 200 OK";
const std::string kBad = "HTTP/1.1 400 Bad Request";

// The local day shifted by days, as the server's clock gives it, written with separator.
std::string Day(int days, char separator) {
    // The shift is made in seconds before the conversion to local time, so month and year ends
    // carry over by themselves: -1 on 1 March gives the last day of February.
    const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    ::localtime_r(&now, &local);
    // Three ints at their widest take 11 characters each; with two separators and the terminator
    // that is 36, so the text is never cut.
    char text[40];
    // tm_year counts from 1900 and tm_mon from 0. The zero padding matters to the callers: '_'
    // gives the form used in log file names, '-' the form of the Date parameter.
    std::snprintf(text, sizeof(text), "%04d%c%02d%c%02d", local.tm_year + 1900, separator, local.tm_mon + 1, separator,
                  local.tm_mday);
    return text;
}

// Whole days from 1990-01-01 to today.
long DaysSince1990() {
    using namespace std::chrono;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The local calendar day is put into sys_days as it stands, so the difference is free of the
    // time of day and of clock changes: 1990-01-11 gives 10.
    const sys_days today{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
    return (today - sys_days{year{1990} / 1 / 1}).count();
}

// Admin's session on Demo, and the sessions a test opens besides.
class LogCommands : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        std::ofstream(Root / "Control.txt", std::ios::app) << "LogRead=True\n";
        ServerProcessWithDatabase::BeforeStart();
    }

    void SetUp() override {
        ServerProcessWithDatabase::SetUp();
        // A failed ASSERT in the base class returns from its SetUp only, so without this check the
        // logon would go on against a server that may not be running.
        if (HasFailure()) return;
        Uid = Connect();
        ASSERT_FALSE(Uid.empty());
    }

    // The command goes into the path as given, so callers write blanks as %20. An empty uid means
    // Admin's session: a failed SysTech() passed on here would quietly run as Admin, which is why
    // the tests assert its result first.
    TResponse Run(const std::string& command, const std::string& body, const std::string& uid = "") const {
        return Send(Port, "POST", "/api/" + command, "Uid=" + (uid.empty() ? Uid : uid) + "\n" + body);
    }

    // SysTech's session, with the password the making of the database showed, else the initial
    // one, which opens it from this computer.
    std::string SysTech() const {
        const std::string made = ReadFile(Root / "create.txt");
        const std::string shown = "password of SysTech (shown only now): ";
        std::string password = "qrtm";
        if (const size_t at = made.find(shown); at != std::string::npos)
            password = made.substr(at + shown.size(), made.find('\n', at) - at - shown.size());
        const TResponse connect =
            Send(Port, "POST", "/api/Connect", "Database=Demo\nUser=SysTech\nPassword=" + password);
        // ASSERT cannot be used in a function that returns a value, so a refused logon is recorded
        // here and ends in the empty result below.
        EXPECT_EQ(connect.StatusLine, kOk) << connect.Body << "\n" << made;
        // The answer gives the user's name in upper case and the session's Uid as the next string,
        // which is cut out up to its closing quote.
        const std::string start = "\"records\":[[\"SYSTECH\",\"";
        const size_t at = connect.Body.find(start);
        if (at == std::string::npos) return "";
        const size_t from = at + start.size();
        return connect.Body.substr(from, connect.Body.find('"', from) - from);
    }

    void Touch(const std::vector<std::string>& names) const {
        // Each stream is a temporary, closed at the end of the statement, so the line is in the
        // file before the next request. A file already there is cut down to this line.
        for (const std::string& name : names) std::ofstream(Root / "Log" / name) << "{}\r\n";
    }
    bool Exists(const std::string& name) const { return fs::exists(Root / "Log" / name); }

    std::string Uid;
};

TEST_F(LogCommands, TheDeletesTakeTheFilesTheirNamesSelect) {
    const std::string sysTech = SysTech();
    ASSERT_FALSE(sysTech.empty());
    const TResponse created = Run(
        "Create%20Database",
        "Database=Sales\nDirectory=" + (Root / "Data" / "Sales").string() + "\nCreateDirectory=True\nAdminPassword=pw",
        sysTech);
    ASSERT_EQ(created.StatusLine, kOk) << created.Body;
    // Month 13 and 30 February are no dates, so those two names must survive. One Data file names
    // no database, one has a user after the @, and one names a database with an underscore that no
    // command here asks for.
    Touch({"System_2024_01_02.log", "System_2024_13_01.log", "Web_2024_02_30.log", "Data_2024_01_02.log",
           "Data_Sales_2024_01_02.log", "Data_Sales@Anna_2024_01_02.log", "Data_My_Db_2024_01_02.log"});

    // The two files are System_2024_01_02.log and the Data file without a database. The Date keeps
    // out whatever the server itself has logged today, which would upset the count.
    TResponse answer = Run("Delete%20System%20Log", "Date=2024-01-02");
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=2\""), std::string::npos) << answer.Body;
    EXPECT_FALSE(Exists("System_2024_01_02.log"));
    EXPECT_FALSE(Exists("Data_2024_01_02.log"));
    EXPECT_TRUE(Exists("System_2024_13_01.log"));

    // One unknown name refuses the whole list: the file of Sales, named before it, must still be
    // there.
    answer = Run("Delete%20Database%20Log", "Database=Sales,Nope");
    EXPECT_EQ(answer.StatusLine, kBad);
    EXPECT_NE(answer.Body.find("\"Error: Not found.\",\"Database=NOPE\""), std::string::npos) << answer.Body;
    EXPECT_TRUE(Exists("Data_Sales_2024_01_02.log"));

    // Brackets and lower case still select Sales, and the file with @Anna counts as that
    // database's too.
    answer = Run("Delete%20Database%20Log", "Database=[sales]\nDate=2024-01-02");
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=2\""), std::string::npos) << answer.Body;
    EXPECT_FALSE(Exists("Data_Sales_2024_01_02.log"));
    EXPECT_FALSE(Exists("Data_Sales@Anna_2024_01_02.log"));

    // Even with no date limit the Web file of 30 February is not taken. The count can be exact
    // because the Web log is off in this fixture, as the Show Log test below expects.
    answer = Run("Delete%20Web%20Log", "");
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=0\""), std::string::npos) << answer.Body;
    for (const char* stays : {"System_2024_13_01.log", "Web_2024_02_30.log", "Data_My_Db_2024_01_02.log"})
        EXPECT_TRUE(Exists(stays)) << stays;
}

TEST_F(LogCommands, DateAndDaysLimitTheDeletes) {
    const std::string today = "Web_" + Day(0, '_') + ".log";
    const std::string yesterday = "Web_" + Day(-1, '_') + ".log";
    Touch({today, yesterday, "Web_2024_01_02.log"});
    const long allowed = DaysSince1990();
    const std::string dateError = "\"Error: Invalid date. Days from '1990-01-01' till today are allowed.\"";
    const std::string daysError =
        "\"Error: Invalid days. Days from '1990-01-01' (" + std::to_string(allowed) + ") till today (0) are allowed.\"";
    // The range is tried one step beyond each end: tomorrow and 1989-12-31, allowed + 1 and -1. On
    // 1990-01-11 allowed would be 10 and Days=11 refused. Text that is no date gets the shorter
    // error, and the value comes back in upper case.
    const struct {
        std::string Body;
        std::string Expected;
    } refused[] = {
        {"Date=" + Day(1, '-'), dateError + ",\"Date=" + Day(1, '-') + "\""},
        {"Date=1989-12-31", dateError + ",\"Date=1989-12-31\""},
        {"Date=x", "\"Error: Invalid date.\",\"Date=X\""},
        {"Date=2024-02-30", "\"Error: Invalid date.\",\"Date=2024-02-30\""},
        {"Days=" + std::to_string(allowed + 1), daysError + ",\"Days=" + std::to_string(allowed + 1) + "\""},
        {"Days=-1", daysError + ",\"Days=-1\""},
    };
    for (const auto& [body, expected] : refused) {
        const TResponse answer = Run("Delete%20Web%20Log", body);
        EXPECT_EQ(answer.StatusLine, kBad) << body;
        EXPECT_NE(answer.Body.find(expected), std::string::npos) << body << "\n" << answer.Body;
    }
    // Days=0 further down takes this file, so a refused Days=-1 that was carried out all the same
    // would show here.
    EXPECT_TRUE(Exists(yesterday));

    // Days beside a Date is not read, not even a bad one.
    TResponse answer = Run("Delete%20Web%20Log", "Date=2024-01-02\nDays=-5");
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=1\""), std::string::npos) << answer.Body;
    EXPECT_FALSE(Exists("Web_2024_01_02.log"));

    // Days=0 spares today and takes the day before. The 2024 file went in the previous step, so
    // yesterday's is the one counted.
    answer = Run("Delete%20Web%20Log", "Days=0");
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=1\""), std::string::npos) << answer.Body;
    EXPECT_FALSE(Exists(yesterday));
    EXPECT_TRUE(Exists(today));

    // A Date includes the day it names, unlike Days=0, which left this file.
    answer = Run("Delete%20Web%20Log", "Date=" + Day(0, '-'));
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"Files=1\""), std::string::npos) << answer.Body;
    EXPECT_FALSE(Exists(today));
}

// The deletes wait for entries being written and the writers for them; each delete's own entry is
// written after its walk, into a file of its own day.
TEST_F(LogCommands, DeletesAmidLoggedRequestsFinishAndAreLogged) {
    const std::string dataLog = "Data_Demo_" + Day(0, '_') + ".log";
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&, t] {
            // The writers share the fixture but only read it through Run, which is const; failures
            // are counted in an atomic and checked after the join.
            for (int i = 0; !done; ++i)
                if (Run("Comment", "Comment=note " + std::to_string(t) + "." + std::to_string(i)).StatusLine != kOk)
                    ++failures;
        });
    for (int i = 0; i < 10; ++i) {
        const TResponse answer = Run(i % 2 ? "Delete%20System%20Log" : "Delete%20Database%20Log", "");
        // This must stay an EXPECT: an ASSERT would leave the test with the writers still
        // joinable, and destroying such a thread ends the whole program.
        EXPECT_EQ(answer.StatusLine, kOk) << answer.Body;
    }
    done = true;
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(failures, 0);

    // With the writers joined no further note can arrive, so this delete clears the last of them
    // and the file then holds its own entry but no "note ".
    ASSERT_EQ(Run("Delete%20Database%20Log", "Database=Demo").StatusLine, kOk);
    const std::string entries = ReadFile(Root / "Log" / dataLog);
    EXPECT_NE(entries.find("Delete Database Log"), std::string::npos) << entries;
    EXPECT_EQ(entries.find("note "), std::string::npos) << entries;

    // Logging must go on after the delete: an entry written to the removed file would not be found
    // under this name.
    ASSERT_EQ(Run("Comment", "Comment=Remember the milk").StatusLine, kOk);
    EXPECT_NE(ReadFile(Root / "Log" / dataLog).find("Remember the milk"), std::string::npos);
}

TEST_F(LogCommands, ShowLogAnswersTheSixKindsAndTheDirectory) {
    const std::string sysTech = SysTech();
    ASSERT_FALSE(sysTech.empty());
    TResponse answer = Run("Show%20Log", "", sysTech);
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    // Read is true because of the LogRead line that BeforeStart adds to the control file.
    EXPECT_NE(answer.Body.find("\"records\":[[\"System\",true],[\"Connect\",false],[\"Read\",true],[\"Write\",false],"
                               "[\"Error\",false],[\"Web\",false]]"),
              std::string::npos)
        << answer.Body;
    EXPECT_NE(answer.Body.find("\"Records=6\""), std::string::npos) << answer.Body;
    answer = Run("Show%20Log%20Directory", "", sysTech);
    ASSERT_EQ(answer.StatusLine, kOk) << answer.Body;
    EXPECT_NE(answer.Body.find("\"records\":[[\"" + (Root / "Log").string() + "\"]]"), std::string::npos)
        << answer.Body;
    // Without a third argument this runs in Admin's session, which may not use the command.
    EXPECT_EQ(Run("Show%20Log", "").StatusLine, kBad);
}

}  // namespace
}  // namespace molvex::test

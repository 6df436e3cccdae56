// A table filled from a text file and computed by a calculation, over real HTTP: "Import Table"
// reads a file of the database's file area, "Run Calculation" updates the records through its
// step's visual, and "Show Records" answers both.
#include <fstream>
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// Cuts the list of records out of an answer, from its "[[" to the first "]]". The 10 is the length
// of the quoted key with its colon: in {"records":[["A",1]]} the key is at 1 and "]]" at 18, which
// gives 9 characters from 11. Without either mark the whole body comes back, so a failed
// comparison shows the answer.
std::string Records(const std::string& body) {
    const size_t from = body.find("\"records\":");
    const size_t to = body.find("]]", from);
    return from == std::string::npos || to == std::string::npos ? body : body.substr(from + 10, to + 2 - from - 10);
}

TEST_F(ServerProcessWithDatabase, AnImportedTableIsComputedByACalculationStep) {
    const std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    // Every command carries the session's Uid as the first line of its body, followed by one
    // parameter per line.
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=North,South").StatusLine, ok);
    EXPECT_EQ(run("Create%20Table", "Table=Sales\nDimension=Region\nDouble=Amount,Plus").StatusLine, ok);
    const fs::path files = Root / "Data" / "Demo" / "Files";
    fs::create_directories(files);
    // Binary mode writes the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the import reads it.
    std::ofstream(files / "sales.txt", std::ios::binary) << "Region\tAmount\r\nNorth\t10\r\nSouth\t20.5\r\n";

    const TResponse imported = run("Import%20Table", "Table=Sales\nFile=sales.txt\nHeaders=1\n"
                                                     "Dimension=[Region].[Column1]\nField=[Amount].[Column2]");
    ASSERT_EQ(imported.StatusLine, ok) << imported.Body;
    // Three lines make two records, as Headers=1 takes the first for headings.
    EXPECT_NE(imported.Body.find("sales.txt: Records=2"), std::string::npos) << imported.Body;

    EXPECT_EQ(run("Create%20Calculation", "Calculation=C1").StatusLine, ok);
    const TResponse step = run("Create%20Step", "Calculation=C1\nStep=S1\nTable=Sales");
    EXPECT_EQ(step.StatusLine, ok) << step.Body;
    const TResponse visual =
        run("Set%20Step%20Visual", "Calculation=C1\nStep=S1\nGroup=Plus\nGroupText=Add(Field(Amount),1)");
    EXPECT_EQ(visual.StatusLine, ok) << visual.Body;
    const TResponse ran = run("Run%20Calculation", "Calculation=C1");
    EXPECT_EQ(ran.StatusLine, ok) << ran.Body;
    // The third column is Plus, which the import left unmapped: 10 + 1 gives 11 and 20.5 + 1 gives
    // 21.5.
    EXPECT_EQ(Records(run("Show%20Records", "Table=Sales").Body), R"([["North",10,11],["South",20.5,21.5]])");
}

}  // namespace
}  // namespace molvex::test

// Trees over real HTTP: a tree that a builder filled is saved with its database and read back by
// the next start of the program.
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// The records of a JSON answer, as written.
std::string Records(const std::string& body) {
    const size_t from = body.find("\"records\":");
    const size_t to = body.find("]]", from);
    return from == std::string::npos || to == std::string::npos ? body : body.substr(from + 10, to + 2 - from - 10);
}

TEST_F(ServerProcessWithDatabase, ABuiltTreeIsReadBackAfterARestart) {
    std::string uid = Connect();
    ASSERT_FALSE(uid.empty());
    const auto run = [&](const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + uid + "\n" + body);
    };
    const std::string ok = "HTTP/1.1 200 OK";
    EXPECT_EQ(run("Create%20Dimension", "Dimension=Region").StatusLine, ok);
    EXPECT_EQ(run("Create%20Items", "Dimension=Region\nItem=Avocado,Banana,apple").StatusLine, ok);
    EXPECT_EQ(run("Create%20Tree", "Dimension=Region\nTree=Sales\nBuilder=StrStarts(\"A\", Name())").StatusLine, ok);
    EXPECT_EQ(run("Create%20Tree%20Sum", "Dimension=Region\nTree=Sales\nParent=Top\nSum=Fruit\nFactor=2").StatusLine,
              ok);
    EXPECT_EQ(run("Create%20Tree%20Item", "Dimension=Region\nTree=Sales\nSum=Fruit\nItem=Banana.3").StatusLine, ok);
    const TResponse build = run("Build%20Tree", "Dimension=Region\nTree=Sales");
    EXPECT_EQ(build.StatusLine, ok) << build.Body;
    EXPECT_NE(build.Body.find("\"Records=2\""), std::string::npos) << build.Body;
    EXPECT_EQ(run("Save%20Database", "").StatusLine, ok);

    StopServer();
    StartServer();
    uid = Connect();
    ASSERT_FALSE(uid.empty());
    const TResponse trees = run("Show%20Trees", "Dimension=Region");
    EXPECT_EQ(Records(trees.Body),
              R"x([["Sales","","","","","","","","","","",false,true,"StrStarts(\"A\", Name())","",2,3,2,0]])x");
    const TResponse items = run("Show%20Tree%20Items", "Dimension=Region\nTree=<Default>");
    EXPECT_EQ(Records(items.Body), R"([[1,"Sum","Fruit","","","","","","","","","","","",2,2,false,"","",""],)"
                                   R"([2,"Item","Banana","","","","","","","","","","","",3,6,false,"","",""],)"
                                   R"([1,"Item","apple","","","","","","","","","","","",1,1,false,"","",""],)"
                                   R"([1,"Item","Avocado","","","","","","","","","","","",1,1,false,"","",""]])");
}

}  // namespace
}  // namespace molvex::test

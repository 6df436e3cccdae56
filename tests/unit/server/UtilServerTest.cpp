#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/UtilString.h"
#include "server/UtilServer.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

TEST(UtilServer, ServerTypeWords) {
    const struct {
        const char16_t* Text;
        TServerType Type;
    } cases[] = {
        {u"HttpSys", TServerType::stHttpSys}, {u"  http.SYS ", TServerType::stHttpSys},
        {u"HTTPSYS", TServerType::stHttpSys}, {u"BuiltIn", TServerType::stIndy},
        {u"Built-in", TServerType::stIndy},   {u"Indy", TServerType::stIndy},
        {u"", TServerType::stIndy},           {u"http.sys2", TServerType::stIndy},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToServerType(c.Text), c.Type) << StrToUtf8(c.Text);
    EXPECT_EQ(ServerTypeToText(TServerType::stHttpSys), u"HttpSys");
    EXPECT_EQ(ServerTypeToText(TServerType::stIndy), u"BuiltIn");
}

TEST(UtilServer, LogDirectoryIsCheckedOnlyWhenSomethingIsLogged) {
    const std::filesystem::path root = test::MakeTempDir("UtilServerTest");
    const TString existing = Utf8ToStr(root.string());
    const TString absent = Utf8ToStr((root / "Absent").string());
    const THttpCommandKindSet errors{THttpCommandKind::ckError};
    EXPECT_TRUE(CheckLogDirectory({}, u"  "));
    EXPECT_TRUE(CheckLogDirectory({}, absent));
    EXPECT_FALSE(CheckLogDirectory(errors, absent));
    EXPECT_FALSE(CheckLogDirectory(errors, u" "));
    EXPECT_TRUE(CheckLogDirectory(errors, u" " + existing + u" "));
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace molvex

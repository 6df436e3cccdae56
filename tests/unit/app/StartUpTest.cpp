#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/StartUp.h"
#include "foundation/CommandHost.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"
#include "security/SecuritySettings.h"
#include "server/HttpServer.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

TString PathText(const fs::path& path) { return Utf8ToStr(path.string()); }

class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() : Root(test::MakeTempDir("StartUpTest")) {
        fs::create_directories(Root / "bin");
        fs::create_directories(Root / "etc");
    }
    ~StartUpTest() override {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    void WriteControlFile(const fs::path& path, int port) {
        std::ofstream(path) << "[Data Service]\nDataServicePort=" << port << "\n";
    }
    TString ProgramFile() const { return PathText(Root / "bin" / "MolvexServer"); }
    TString CommonFile() const { return PathText(Root / "etc" / "Control.txt"); }

    fs::path Root;
};

TEST_F(StartUpTest, TheControlFileBesideTheProgramComesFirst) {
    const TString startup = PathText(Root / "bin" / "Control.txt");
    EXPECT_EQ(TStartUp::ChooseControlFile(startup, CommonFile()), u"");
    WriteControlFile(Root / "etc" / "Control.txt", 8701);
    EXPECT_EQ(TStartUp::ChooseControlFile(startup, CommonFile()), CommonFile());
    WriteControlFile(Root / "bin" / "Control.txt", 8702);
    EXPECT_EQ(TStartUp::ChooseControlFile(startup, CommonFile()), startup);
    // A directory of that name is no control file.
    fs::create_directories(Root / "other" / "Control.txt");
    EXPECT_EQ(TStartUp::ChooseControlFile(PathText(Root / "other" / "Control.txt"), u""), u"");
}

TEST_F(StartUpTest, InstallsTheServerAsEveryProcessObject) {
    WriteControlFile(Root / "bin" / "Control.txt", 8702);
    WriteControlFile(Root / "etc" / "Control.txt", 8701);
    std::ofstream(Root / "bin" / "Control.txt", std::ios::app)
        << "[Log]\nLogDirectory=" << (Root / "etc").string() << "\nSysPasswordHash=abc\n";
    TStartUp startUp;
    startUp.InitializeGlobals({u"WAIT=3", u"/process"}, ProgramFile(), CommonFile());

    EXPECT_EQ(startUp.ProgramDirectory(), PathText(Root / "bin") + u"/");
    EXPECT_EQ(startUp.ControlFile(), PathText(Root / "bin" / "Control.txt"));
    THttpServer& server = startUp.Server();
    EXPECT_EQ(server.Settings().DataServicePort(), 8702);
    EXPECT_EQ(server.WaitSeconds(), 3);
    EXPECT_EQ(&HttpServer(), &server);
    EXPECT_EQ(&CommandHost(), &server);
    EXPECT_EQ(LogSettings().LogDirectory(), PathText(Root / "etc"));
    EXPECT_EQ(SecuritySettings().SysPasswordHash(), u"abc");
    // Only the foreground shows the log on the terminal.
    EXPECT_FALSE(Log().ConsoleActive());

    startUp.FreeGlobals();
    EXPECT_NE(&HttpServer(), &server);
    EXPECT_NE(&CommandHost(), &server);
    EXPECT_EQ(LogSettings().LogDirectory(), u"");
}

TEST_F(StartUpTest, TheCommandLineReplacesTheControlFile) {
    WriteControlFile(Root / "bin" / "Control.txt", 8702);
    WriteControlFile(Root / "other.txt", 8703);
    TStartUp startUp;
    startUp.InitializeGlobals({u"\"-CONTROLFILE=" + PathText(Root / "other.txt") + u"\""}, ProgramFile(), CommonFile());
    EXPECT_EQ(startUp.ControlFile(), PathText(Root / "other.txt"));
    EXPECT_EQ(startUp.Server().Settings().DataServicePort(), 8703);
    EXPECT_TRUE(Log().ConsoleActive());
    startUp.FreeGlobals();
}

TEST_F(StartUpTest, WithoutAControlFileTheDefaultsHold) {
    TStartUp startUp;
    startUp.InitializeGlobals({}, ProgramFile(), CommonFile());
    EXPECT_EQ(startUp.ControlFile(), u"");
    EXPECT_EQ(startUp.Server().Settings().ControlFile(), u"");
    EXPECT_EQ(startUp.Server().Settings().DataServicePort(), 8700);
    EXPECT_EQ(startUp.CommandLine().StartMode, TStartMode::smForeground);
    startUp.FreeGlobals();
}

TEST_F(StartUpTest, ARunDirectoryGetsAControlFileThatStartsOn8700) {
    const fs::path run = Root / "run";
    TString controlFile, error;
    ASSERT_TRUE(TStartUp::CreateRunDirectory(PathText(run), controlFile, error)) << StrToUtf8(error);
    EXPECT_EQ(controlFile, PathText(run / "Control.txt"));

    TServerSettings settings;
    ASSERT_TRUE(settings.LoadControlFile(controlFile, error)) << StrToUtf8(error);
    EXPECT_TRUE(settings.DataService());
    EXPECT_EQ(settings.DataServicePort(), 8700);
    EXPECT_EQ(settings.LogDirectory(), PathText(run / "Log"));
    EXPECT_TRUE(fs::is_directory(run / "Log"));
    EXPECT_TRUE(settings.Log().Contains(THttpCommandKind::ckSystem));
    // The data directory holds databases; it is none itself.
    EXPECT_TRUE(settings.Directories().empty());
    EXPECT_TRUE(fs::is_directory(run / "Data"));

    // A control file that is there already is kept as the user left it.
    WriteControlFile(run / "Control.txt", 8799);
    ASSERT_TRUE(TStartUp::CreateRunDirectory(PathText(run), controlFile, error));
    ASSERT_TRUE(settings.LoadControlFile(controlFile, error));
    EXPECT_EQ(settings.DataServicePort(), 8799);

    EXPECT_FALSE(TStartUp::CreateRunDirectory(u" ", controlFile, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace molvex

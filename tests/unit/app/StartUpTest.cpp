/*
 * Checks how TStartUp turns a program path, a common control file and command line arguments into
 * a configured server, and how it gives the built-in users their passwords. Each test works in a
 * temporary tree of its own with bin and etc, writes control files there and compares the settings
 * that come out. InitializeGlobals installs process-wide objects that FreeGlobals takes down
 * again, so a test that calls the first also calls the second before it ends. The password tests
 * read the file back through TServerSettings, or pass settings straight to
 * ReplaceInitialPasswords, and take generated passwords from the lines meant for the user.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/StartUp.h"
#include "command/CommandHost.h"
#include "foundation/Log.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"
#include "security/SecuritySettings.h"
#include "security/UtilPassword.h"
#include "server/HttpServer.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

TString PathText(const fs::path& path) { return Utf8ToStr(path.string()); }

// Binary mode keeps the bytes as they are on disk, so two reads can be compared for an unchanged
// file. A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Root is made first and the two directories below it next, because the tests write into bin and
// etc without creating them. No control file exists until a test writes one.
class StartUpTest : public ::testing::Test {
protected:
    StartUpTest() : Root(test::MakeTempDir("StartUpTest")) {
        fs::create_directories(Root / "bin");
        fs::create_directories(Root / "etc");
    }
    ~StartUpTest() override {
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    void WriteControlFile(const fs::path& path, int port) {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the next line reads it. An existing file is replaced.
        std::ofstream(path) << "[Data Service]\nDataServicePort=" << port << "\n";
    }
    // Only the path matters here: the fixture creates no program file, and the program directory
    // is derived from this text.
    TString ProgramFile() const { return PathText(Root / "bin" / "MolvexServer"); }
    TString CommonFile() const { return PathText(Root / "etc" / "Control.txt"); }

    fs::path Root;
};

TEST_F(StartUpTest, TheControlFileBesideTheProgramComesFirst) {
    const TString startup = PathText(Root / "bin" / "Control.txt");
    // Neither file exists yet, so the choice is empty. The next steps add the common file and then
    // the one beside the program, and the choice moves each time.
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
    // Appending keeps the port line written above; opening without app would truncate the file and
    // lose 8702.
    std::ofstream(Root / "bin" / "Control.txt", std::ios::app)
        << "[Log]\nLogDirectory=" << (Root / "etc").string() << "\nSysPasswordHash=abc\n";
    TStartUp startUp;
    // WAIT=3 must arrive as WaitSeconds, and /process is what turns the console log off below; the
    // other tests that leave it out expect the console to be active or the start mode to be
    // foreground.
    startUp.InitializeGlobals({u"WAIT=3", u"/process"}, ProgramFile(), CommonFile());

    EXPECT_EQ(startUp.ProgramDirectory(), PathText(Root / "bin") + u"/");
    EXPECT_EQ(startUp.ControlFile(), PathText(Root / "bin" / "Control.txt"));
    THttpServer& server = startUp.Server();
    // The two files differ only in their port for this purpose: 8702 proves that the one in bin
    // was read, 8701 would mean the one in etc.
    EXPECT_EQ(server.Settings().DataServicePort(), 8702);
    EXPECT_EQ(server.WaitSeconds(), 3);
    // Addresses are compared, not contents: the accessors must hand out the very server that
    // startUp owns, in both of its roles.
    EXPECT_EQ(&HttpServer(), &server);
    EXPECT_EQ(&CommandHost(), &server);
    EXPECT_EQ(LogSettings().LogDirectory(), PathText(Root / "etc"));
    EXPECT_EQ(SecuritySettings().SysPasswordHash(), u"abc");
    // Only the foreground shows the log on the terminal.
    EXPECT_FALSE(Log().ConsoleActive());

    startUp.FreeGlobals();
    // From here on server serves only for its address. The accessors must no longer lead to it,
    // and the log settings are back to an empty directory.
    EXPECT_NE(&HttpServer(), &server);
    EXPECT_NE(&CommandHost(), &server);
    EXPECT_EQ(LogSettings().LogDirectory(), u"");
}

TEST_F(StartUpTest, TheCommandLineReplacesTheControlFile) {
    WriteControlFile(Root / "bin" / "Control.txt", 8702);
    WriteControlFile(Root / "other.txt", 8703);
    TStartUp startUp;
    // The argument comes in quotes, with a leading dash and in upper case; all three must be
    // stripped or ignored for the path to be found. Port 8703 then shows that the file in bin was
    // passed over.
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
    TStringList shown;
    ASSERT_TRUE(TStartUp::CreateRunDirectory(PathText(run), controlFile, shown, error)) << StrToUtf8(error);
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
    // The built-in users get random passwords, shown once; the file holds only their hashes.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].starts_with(u"password of Sys (shown only now): ")) << StrToUtf8(shown[0]);
    EXPECT_TRUE(shown[1].starts_with(u"password of SysTech (shown only now): ")) << StrToUtf8(shown[1]);
    EXPECT_TRUE(settings.SysPasswordHash().starts_with(u"pbkdf2-sha512$210000$"));
    EXPECT_TRUE(settings.SysTechPasswordHash().starts_with(u"pbkdf2-sha512$210000$"));
    // The password is what follows the last blank of the shown line, hence the + 1. This relies on
    // a generated password having no blank in it.
    EXPECT_EQ(ReadFile(run / "Control.txt").find(StrToUtf8(shown[0].substr(shown[0].rfind(u' ') + 1))),
              std::string::npos);

    // A control file that is there already is kept as the user left it.
    const std::string before = ReadFile(run / "Control.txt");
    // The list is emptied so that the second call can prove it shows nothing: the passwords in the
    // kept file are no longer the initial ones.
    shown.clear();
    ASSERT_TRUE(TStartUp::CreateRunDirectory(PathText(run), controlFile, shown, error));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadFile(run / "Control.txt"), before);

    // A directory name of blanks alone is refused with a message instead of being taken as a path.
    EXPECT_FALSE(TStartUp::CreateRunDirectory(u" ", controlFile, shown, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(StartUpTest, OnlyTheInitialPasswordIsReplaced) {
    const fs::path run = Root / "run";
    fs::create_directories(run);
    // The initial password's hashes, as a control file without hash lines has them.
    std::ofstream(run / "Control.txt") << "DataServicePort=8799\nPasswordIterations=1000\n";
    TString controlFile, error;
    TStringList shown;
    ASSERT_TRUE(TStartUp::CreateRunDirectory(PathText(run), controlFile, shown, error)) << StrToUtf8(error);
    ASSERT_EQ(shown.size(), 2u);
    TServerSettings settings(controlFile);
    // Replacing the passwords must leave the other settings of an existing file alone, so the port
    // stays 8799.
    EXPECT_EQ(settings.DataServicePort(), 8799);
    const TString sysPassword = shown[0].substr(shown[0].rfind(u' ') + 1);
    // The first argument picks the user: false is Sys and true is SysTech, here and in
    // HasInitialPassword.
    EXPECT_TRUE(VerifyBuiltInPassword(false, sysPassword, settings.SysPasswordHash()));
    EXPECT_FALSE(settings.HasInitialPassword(false));
    EXPECT_FALSE(settings.HasInitialPassword(true));

    // A user with a password of its own keeps it; one still with the initial password gets one.
    settings.SetSysTechPasswordHash(Sha512BuiltInPasswordHash(true, kInitialBuiltInPassword));
    bool changed = false;
    shown.clear();
    ASSERT_TRUE(TStartUp::ReplaceInitialPasswords(settings, changed, shown, error));
    EXPECT_TRUE(changed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with(u"password of SysTech (shown only now): ")) << StrToUtf8(shown[0]);
    EXPECT_TRUE(VerifyBuiltInPassword(false, sysPassword, settings.SysPasswordHash()));

    shown.clear();
    ASSERT_TRUE(TStartUp::ReplaceInitialPasswords(settings, changed, shown, error));
    // changed still holds true from the call before, so this passes only if the method writes
    // false itself.
    EXPECT_FALSE(changed);
    EXPECT_TRUE(shown.empty());
}

TEST_F(StartUpTest, TheEnvironmentMayGiveTheBuiltInPasswords) {
    // The destructor removes the variables even when an ASSERT leaves the test early; otherwise
    // they would reach later tests in the same process.
    struct TEnvironment {
        ~TEnvironment() {
            ::unsetenv("MOLVEX_SYS_PASSWORD");
            ::unsetenv("MOLVEX_SYSTECH_PASSWORD");
        }
    } restore;
    TServerSettings settings;
    settings.SetPasswordIterations(1000);
    const TString initial = settings.SysPasswordHash();
    bool changed = false;
    TStringList shown;
    TString error;
    ::setenv("MOLVEX_SYS_PASSWORD", "given-Sys", 1);
    ::setenv("MOLVEX_SYSTECH_PASSWORD", "with blank", 1);
    // One bad value fails the call, and the message starts with the variable it came from. SysTech
    // must still have its initial password afterwards.
    EXPECT_FALSE(TStartUp::ReplaceInitialPasswords(settings, changed, shown, error));
    EXPECT_EQ(error, u"MOLVEX_SYSTECH_PASSWORD: Password contains blanks.");
    EXPECT_TRUE(settings.HasInitialPassword(true));

    // An empty variable counts as none: that password is made up and shown.
    ::setenv("MOLVEX_SYSTECH_PASSWORD", "", 1);
    ASSERT_TRUE(TStartUp::ReplaceInitialPasswords(settings, changed, shown, error)) << StrToUtf8(error);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(VerifyBuiltInPassword(false, u"given-Sys", settings.SysPasswordHash()));
    // Sys took its password from the environment, so no line is shown for it; the single line is
    // for SysTech.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with(u"password of SysTech (shown only now): ")) << StrToUtf8(shown[0]);
    EXPECT_TRUE(VerifyBuiltInPassword(true, shown[0].substr(shown[0].rfind(u' ') + 1), settings.SysTechPasswordHash()));
    EXPECT_NE(settings.SysPasswordHash(), initial);
}

TEST_F(StartUpTest, SetPasswordWritesOnlyAnExistingControlFileForABuiltInUser) {
    struct TEnvironment {
        ~TEnvironment() { ::unsetenv("MOLVEX_NEW_PASSWORD"); }
    } restore;
    ::setenv("MOLVEX_NEW_PASSWORD", "New-Pass", 1);
    const fs::path file = Root / "Control.txt";
    std::ofstream(file) << "PasswordIterations=1000\n";
    // Each call gets a TStartUp of its own and frees the globals before returning, so no run sees
    // the arguments or settings of the one before.
    const auto run = [&](const TStringList& arguments) {
        TStartUp startUp;
        startUp.InitializeGlobals(arguments, ProgramFile(), CommonFile());
        const int exitCode = startUp.RunSetPassword();
        startUp.FreeGlobals();
        return exitCode;
    };
    const TString control = u"CONTROLFILE=" + PathText(file);
    // Four refusals: a user that is not built in, no user at all, no control file named while bin
    // and etc hold none, and a named file that does not exist. None of them may create or alter a
    // file.
    EXPECT_EQ(run({control, u"SETPASSWORD=Admin"}), 1);
    EXPECT_EQ(run({control, u"SETPASSWORD"}), 1);
    EXPECT_EQ(run({u"SETPASSWORD=Sys"}), 1);
    EXPECT_EQ(run({u"CONTROLFILE=" + PathText(Root / "Missing.txt"), u"SETPASSWORD=Sys"}), 1);
    EXPECT_FALSE(fs::exists(Root / "Missing.txt"));
    EXPECT_EQ(ReadFile(file), "PasswordIterations=1000\n");

    // The user name is trimmed and its case ignored, so " systech " is SysTech. Sys keeps the
    // initial password.
    EXPECT_EQ(run({control, u"SETPASSWORD= systech "}), 0);
    TServerSettings settings(PathText(file));
    EXPECT_TRUE(VerifyBuiltInPassword(true, u"New-Pass", settings.SysTechPasswordHash()));
    EXPECT_TRUE(settings.HasInitialPassword(false));
}

}  // namespace
}  // namespace molvex

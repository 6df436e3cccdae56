/*
 * Checks the tests that commands make on names, captions and file names before using them, and the
 * error lines these leave in the command's output. The results point in opposite directions:
 * CheckNameError and CheckNameErrorEx return true when there is an error, CheckFileExists returns
 * true when the file is there. The greatest name length comes from the current host's server
 * facts, so one test puts a host with a limit of five in place. The file tests work in a temporary
 * directory and pass paths with backslashes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Only lends its Output() to the checks; it is never run.
class TCheckCommand : public TDataCommand {
public:
    TCheckCommand() : TDataCommand(nullptr) { Input().Add(u"TestCheck"); }
    TString Name() const override { return u"Test Check"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

TEST(UtilCheckTest, ReservedCharactersFailTheNameCheck) {
    // TAB and the two line end characters are reserved as well, though the message lists just the
    // three visible ones.
    const TStringView names[] = {u"a=b", u"a[b", u"a]b", u"a\tb", u"a\nb", u"a\rb", u"[x]"};
    for (TStringView name : names) {
        TCheckCommand command;
        EXPECT_TRUE(CheckNameError(command.Output(), u"Item", name)) << StrToUtf8(name);
        EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Char is reserved: = [ ]", u"Item=" + TString(name)));
    }
    TCheckCommand command;
    // Parentheses, braces, quotes and outer blanks are allowed.
    EXPECT_FALSE(CheckNameError(command.Output(), u"Item", u" Sales (2024) {x} 'y' "));
    // The last flag switches the test for reserved characters; the flag before it says whether a
    // blank text is an error.
    EXPECT_FALSE(CheckNameErrorEx(command.Output(), u"Item", u"a=b", true, false));
    EXPECT_TRUE(command.Output().Empty());
}

// Blank means empty or made of blanks and TABs. The second argument names the checked thing in the
// message, hence Empty Caption and Empty Dimension.
TEST(UtilCheckTest, BlankNamesFailOnlyWhenRequired) {
    TCheckCommand command;
    EXPECT_FALSE(CheckNameErrorEx(command.Output(), u"Caption", u"", false, true));
    EXPECT_FALSE(CheckNameErrorEx(command.Output(), u"Caption", u" \t", false, false));
    EXPECT_TRUE(command.Output().Empty());
    EXPECT_TRUE(CheckNameErrorEx(command.Output(), u"Caption", u"  ", true, true));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Empty Caption."));
    // A blank name that holds a TAB is reported as empty, not as reserved.
    EXPECT_TRUE(CheckNameError(command.Output(), u"Dimension", u" \t "));
    // The earlier Empty Caption is not in the list any more, so one command can serve for several
    // errors in turn.
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: Empty Dimension."));
}

// A server whose names may be at most five characters long.
class TShortNamesHost : public TCommandHost {
public:
    TServerFacts ServerFacts() const override {
        // All other facts keep their defaults; the length is the one that differs.
        TServerFacts facts;
        facts.DataServiceMaxNameLength = 5;
        return facts;
    }
};

TEST(UtilCheckTest, NamesLongerThanTheServerAllowsAreRefusedWithTheirStartAndLength) {
    // The scope object is a named variable so that it lasts to the end of the test: the limit of
    // five has to hold for every check below.
    const test::THostScope host(std::make_shared<TShortNamesHost>());
    TCheckCommand command;
    // Five characters are still allowed; the limit itself is included.
    EXPECT_FALSE(CheckNameError(command.Output(), u"Item", u"North"));
    EXPECT_TRUE(command.Output().Empty());
    // Too long is told before a reserved character; a blank name is empty whatever its length.
    const struct {
        TStringView Name;
        TStringList Lines;
    } refused[] = {
        {u"Norths", {u"Error: Name too long.", u"Name=Norths", u"Length=6"}},
        {u"a=bcdef", {u"Error: Name too long.", u"Name=a=bcdef", u"Length=7"}},
        {u"       ", {u"Error: Empty Item."}},
    };
    for (const auto& entry : refused) {
        TCheckCommand refusing;
        EXPECT_TRUE(CheckNameError(refusing.Output(), u"Item", entry.Name)) << StrToUtf8(entry.Name);
        EXPECT_EQ(refusing.Output().Lines(), entry.Lines) << StrToUtf8(entry.Name);
    }
    // Captions and values are no names: they may be longer.
    EXPECT_FALSE(CheckNameErrorEx(command.Output(), u"Caption", u"A long caption", false, true));
    EXPECT_TRUE(command.Output().Empty());
}

TEST(UtilCheckTest, ALongNameShowsItsFirstHundredCharactersAndItsWholeLength) {
    TCheckCommand command;
    // The 100th character is b and the 101st is c, so a cut that is off by one in either direction
    // shows. The whole length is 99 + 2 + 1000 = 1101.
    const TString name = TString(99, u'a') + u"bc" + TString(1000, u'd');
    // The last argument is the greatest length, given directly instead of through the host.
    EXPECT_TRUE(CheckNameErrorEx(command.Output(), u"Sum", name, true, true, 1000));
    EXPECT_THAT(command.Output().Lines(),
                ElementsAre(u"Error: Name too long.", u"Name=" + TString(99, u'a') + u"b", u"Length=1101"));
    // The limit the server starts with.
    EXPECT_EQ(MaxNameLength(), 1000);
    TCheckCommand taking;
    // Both sides of the limit: 1000 characters pass, 1001 do not.
    EXPECT_FALSE(CheckNameError(taking.Output(), u"Sum", TString(1000, u'x')));
    EXPECT_TRUE(CheckNameError(taking.Output(), u"Sum", TString(1001, u'x')));
}

TEST(UtilCheckTest, CleanNameTurnsBracketsIntoParenthesesAndDropsTheRest) {
    EXPECT_EQ(CheckCleanName(u"[Sales]"), u"(Sales)");
    // The leading blank stays. TAB, equal sign and line end go without a blank in their place, so
    // a, b and c close up, and brackets are turned one by one, whether or not they pair.
    EXPECT_EQ(CheckCleanName(u" a\tb=c\r\n]["), u" abc)(");
    EXPECT_EQ(CheckCleanName(u"plain"), u"plain");
    TCheckCommand command;
    // Cleaning yields (xy), which passes the name check: the two functions have to agree on which
    // characters are reserved.
    EXPECT_FALSE(CheckNameError(command.Output(), u"Item", CheckCleanName(u"[x=\ty]")));
}

// Gives each test a directory with one file, sub/data.txt. It lies one level down so that the
// relative part of its path has a separator to convert too.
class UtilCheckFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FRoot = test::MakeTempDir("UtilCheckTest");
        fs::create_directories(FRoot / "sub");
        std::ofstream(FRoot / "sub" / "data.txt") << "x";
    }
    void TearDown() override {
        // Keeps a failed removal from throwing out of the teardown.
        std::error_code error;
        fs::remove_all(FRoot, error);
    }
    // The path as a parameter with the file property delivers it: with backslashes.
    TString Param(const std::string& relative) const { return FileToBackslash(Utf8ToStr((FRoot / relative).string())); }

    fs::path FRoot;
};

TEST_F(UtilCheckFileTest, ExistingFileGivenWithBackslashes) {
    TCheckCommand command;
    EXPECT_TRUE(CheckFileExists(command.Output(), Param("sub/data.txt")));
    // The same path with forward slashes is accepted as well.
    EXPECT_TRUE(CheckFileExists(command.Output(), Utf8ToStr((FRoot / "sub/data.txt").string())));
    // A link counts as the file it leads to.
    fs::create_symlink(FRoot / "sub" / "data.txt", FRoot / "link.txt");
    EXPECT_TRUE(CheckFileExists(command.Output(), Param("link.txt")));
    EXPECT_TRUE(command.Output().Empty());
}

TEST_F(UtilCheckFileTest, MissingFileOrDirectoryIsNotFound) {
    // A missing file, a directory and a file below a missing directory all get the same answer.
    for (const std::string relative : {"sub/missing.txt", "sub", "missing/data.txt"}) {
        TCheckCommand command;
        const TString name = Param(relative);
        EXPECT_FALSE(CheckFileExists(command.Output(), name)) << relative;
        // The path is shown as it was given, with its backslashes, not in the converted form.
        EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: File not found.", u"File=" + name));
    }
    // The link itself exists, but the check follows it to a target that does not.
    fs::create_symlink(FRoot / "gone.txt", FRoot / "dangling.txt");
    TCheckCommand command;
    EXPECT_FALSE(CheckFileExists(command.Output(), Param("dangling.txt")));
}

// An empty name has a message of its own, without a File line.
TEST(UtilCheckFileNameTest, EmptyNameIsReported) {
    TCheckCommand command;
    EXPECT_FALSE(CheckFileExists(command.Output(), u""));
    EXPECT_THAT(command.Output().Lines(), ElementsAre(u"Error: File is empty."));
}

}  // namespace
}  // namespace molvex

// Stored commands and command groups below the API: the cut of a text into calls, the replay
// through a runner, and the object files of both lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "command/CommandHost.h"
#include "command/Replace.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/commands/CommandGroupList.h"
#include "model/commands/CommandList.h"
#include "model/commands/StoredCommandRunner.h"
#include "model/commands/UtilCommandText.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

std::string Calls(const TListCommandArray& calls) {
    std::string text;
    for (const TListCommand& call : calls) {
        std::string body = StrToUtf8(call.Text);
        for (size_t at; (at = body.find("\r\n")) != std::string::npos;) body.replace(at, 2, "|");
        text += (text.empty() ? "" : " ") + std::to_string(call.Row) + ":" + body;
    }
    return text;
}

TEST(CommandSplitList, CutsAtSeparatorLinesAndDropsBlankLines) {
    struct TCase {
        TStringList Lines;
        std::string Calls;
    };
    const std::vector<TCase> cases = {
        {{u"Show Dimensions", u"--", u"Show Tables"}, "1:Show Dimensions| 3:Show Tables|"},
        // A single '-' or '-' with blanks between is a line of the call.
        {{u"A", u"-", u" - -", u"B"}, "1:A|-| - -|B|"},
        // Separators and blank lines at either end or in a row make no empty call.
        {{u"", u" --- ", u"A", u"", u"X=1", u"--", u"  ", u"--", u"B", u"--"}, "3:A|X=1| 9:B|"},
        {{u"", u"--", u" "}, ""},
        // Markers expand in any case; a break they make splits lines and may split calls.
        {{u"A", u"TEXT=one<nL>two<Tab>x", u"B<crlf>--<NewLine>C"}, "1:A|TEXT=one|two\tx|B| 6:C|"},
        // Lines reach the call untrimmed.
        {{u"  A  ", u"  X=1 "}, "1:  A  |  X=1 |"},
    };
    for (const TCase& c : cases) {
        TListCommandArray calls;
        CommandSplitList(c.Lines, calls);
        EXPECT_EQ(Calls(calls), c.Calls) << StrToUtf8(StrJoin(c.Lines, u"/", false, false, false));
    }
}

// Answers every call with OK except those whose first line is in Failing; keeps what it was given.
// With EndOnFailure a failing call ends the run, as a call past the run's bound does.
class TRecordingRunner : public TStoredCommandRunner {
public:
    bool RunStoredCall(const TStringList& lines, THttpCommandStrings& output) override {
        Calls.push_back(StrJoin(lines, u"|", false, false, false));
        for (const TString& failing : Failing)
            if (lines.front() == failing) {
                output.Error(u"Refused.");
                output.Value(u"Line", TStringView(failing));
                Ended = EndOnFailure;
                return false;
            }
        output.Ok();
        return true;
    }
    bool RunEnded() const override { return Ended; }
    TStringList Calls;
    TStringList Failing;
    bool EndOnFailure = false;
    bool Ended = false;
};

class StoredCommandTest : public ::testing::Test {
protected:
    TCommand& Add(const char16_t* name, TStringList text) const {
        auto command = std::make_unique<TCommand>(*Db.Database);
        command->SetName(name);
        command->SetText(std::move(text));
        return Db.Database->Commands().Insert(std::move(command));
    }
    // The answer of a replay: its output lines, then the calls the runner saw.
    std::string Run(const TCommand& stored, TStringList replaces, bool ignoreErrors, const char16_t* group = u"") {
        auto command = Db.Command({});
        TReplace replace;
        for (const TString& value : replaces) EXPECT_TRUE(replace.Parse(command->Output(), value));
        Runner.Calls.clear();
        const bool ran = stored.Run(
            replace, {.Name = stored.Name(), .Replaces = replaces, .IgnoreErrors = ignoreErrors, .Uid = command->Uid()},
            group, Runner, command->Output());
        return std::string(ran ? "ran" : "failed") + " " + Lines(command->Output()) + " / " +
               StrToUtf8(StrJoin(Runner.Calls, u" ; ", false, false, false));
    }

    test::TModelDatabase Db{"StoredCommandTest"};
    TRecordingRunner Runner;
};

// Every call runs in the caller's session: a Uid line of the text, in any spelling the command core
// reads as Uid, or one a replacement brings in, is dropped.
TEST_F(StoredCommandTest, ReplayRunsEveryCallInTheCallersSessionAndStopsAtTheFirstFailure) {
    const TCommand& stored =
        Add(u"Load", {u"A", u"X=1", u"--", u"B", u"Uid=Other", u" uid =Other", u"U_ID=Other", u"<Who>", u"--", u"C"});
    const std::string uid = StrToUtf8(Db.Command({})->Uid());
    EXPECT_EQ(Run(stored, {u"[<Who>].[UID=Other]"}, false),
              "ran  / A|X=1|Uid=" + uid + " ; B|Uid=" + uid + " ; C|Uid=" + uid);
    Runner.Failing = {u"B"};
    EXPECT_EQ(Run(stored, {}, false),
              "failed Error: Refused.|Line=B|Number=2 / A|X=1|Uid=" + uid + " ; B|<Who>|Uid=" + uid);
    EXPECT_EQ(Run(stored, {}, false, u"Group"),
              "failed Error: Refused.|Line=B|Command=Load|Number=2 / A|X=1|Uid=" + uid + " ; B|<Who>|Uid=" + uid);
    EXPECT_TRUE(Run(stored, {}, true).starts_with("ran  / "));
    EXPECT_EQ(Runner.Calls.size(), 3u);
    // A call that ends the run stops it though errors are ignored.
    Runner.EndOnFailure = true;
    EXPECT_EQ(Run(stored, {}, true),
              "failed Error: Refused.|Line=B|Number=2 / A|X=1|Uid=" + uid + " ; B|<Who>|Uid=" + uid);

    const TCommand& single = Add(u"Single", {u"B"});
    EXPECT_EQ(Run(single, {}, false), "failed Error: Refused.|Line=B / B|Uid=" + uid);
    const TCommand& empty = Add(u"Empty", {u"", u"--"});
    EXPECT_EQ(Run(empty, {}, true), "failed Error: No commands. / ");
}

// The pairs run in the order of their old texts ignoring case, each on the result of the one
// before, and before the markers expand.
TEST_F(StoredCommandTest, ReplacementsRunInTheOrderOfTheirOldTexts) {
    const TCommand& stored = Add(u"Load", {u"ab", u"Sep"});
    const std::string uid = StrToUtf8(Db.Command({})->Uid());
    // "a" before "B": ab -> Bzb -> xzx. The other order would give Bzx.
    EXPECT_EQ(Run(stored, {u"[B].[x],[a].[Bz]"}, false), "ran  / xzx|Sep|Uid=" + uid);
    // A pair may bring in a separator or a marker; the first pair of an old text wins.
    EXPECT_EQ(Run(stored, {u"[sep].[<NL>--<NL>c]", u"[SEP].[ignored]"}, false),
              "ran  / ab|Uid=" + uid + " ; c|Uid=" + uid);
}

// The files of a database with commands and groups, read back as values in their order.
class StoredCommandFileTest : public StoredCommandTest {
protected:
    static std::string Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The bytes of an object file that holds these values after the version.
    std::string Expected(const std::function<void(TFileWriter&)>& values) const {
        const fs::path path = Db.Dir / "expected.tdat";
        test::WriteObjectFile(path, values);
        return Bytes(path);
    }
    void Save() const {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    std::unique_ptr<test::TModelDatabase> Load(std::string& output) const {
        auto copy = std::make_unique<test::TModelDatabase>("StoredCommandCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        const bool loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return loaded ? std::move(copy) : nullptr;
    }
    TCommandGroup& AddGroup(const char16_t* name, TCommandArray commands) const {
        auto group = std::make_unique<TCommandGroup>(*Db.Database, Db.Database->Commands());
        group->SetName(name);
        group->SetList(std::move(commands));
        return Db.Database->CommandGroups().Insert(std::move(group));
    }
};

TEST_F(StoredCommandFileTest, FilesHoldTheirValuesInOrderAndComeBack) {
    TCommand& load = Add(u"Load", {u"Show Dimensions", u"<Tab>x"});
    load.SetCaption(1, u"Two");
    TCommand& empty = Add(u"Empty", {});
    AddGroup(u"G", {&empty, &load}).SetCaption(9, u"Ten");
    Save();

    const auto captions = [](TFileWriter& writer, int filled, const char16_t* caption) {
        writer.WriteString(u"Captions");
        for (int c = 0; c < 10; ++c) writer.WriteString(c == filled ? caption : u"");
    };
    EXPECT_EQ(Bytes(Db.Dir / "Commands" / "List.tdat"), Expected([](TFileWriter& writer) {
                  writer.WriteString(u"Commands");
                  writer.WriteInteger(2);
                  writer.WriteInteger(1000);
                  writer.WriteString(u"Load");
                  writer.WriteInteger(1001);
                  writer.WriteString(u"Empty");
                  writer.WriteString(u"End");
              }));
    EXPECT_EQ(Bytes(Db.Dir / "Commands" / "1000.tdat"), Expected([&](TFileWriter& writer) {
                  captions(writer, 1, u"Two");
                  writer.WriteString(u"Text");
                  writer.WriteString(u"Show Dimensions\r\n<Tab>x\r\n");
                  writer.WriteString(u"End");
              }));
    EXPECT_EQ(Bytes(Db.Dir / "CommandGroups" / "List.tdat"), Expected([](TFileWriter& writer) {
                  writer.WriteString(u"CommandGroups");
                  writer.WriteInteger(1);
                  writer.WriteInteger(1000);
                  writer.WriteString(u"G");
                  writer.WriteString(u"End");
              }));
    EXPECT_EQ(Bytes(Db.Dir / "CommandGroups" / "1000.tdat"), Expected([&](TFileWriter& writer) {
                  captions(writer, 9, u"Ten");
                  writer.WriteString(u"Commands");
                  writer.WriteInteger(2);
                  writer.WriteInteger(1001);
                  writer.WriteInteger(1000);
                  writer.WriteString(u"End");
              }));

    // A group file may name a command the list lacks (a file restored by hand): it is left out.
    test::WriteObjectFile(Db.Dir / "CommandGroups" / "1000.tdat", [](TFileWriter& writer) {
        writer.WriteString(u"Unknown");
        writer.WriteString(u"Commands");
        writer.WriteInteger(3);
        for (int32_t number : {1000, 4711, 1001}) writer.WriteInteger(number);
        writer.WriteString(u"End");
    });
    std::string output;
    auto copy = Load(output);
    ASSERT_NE(copy, nullptr) << output;
    const TCommandList& commands = copy->Database->Commands();
    ASSERT_EQ(commands.Count(), 2u);
    EXPECT_EQ(commands.FindName(u"load")->Text(), (TStringList{u"Show Dimensions", u"<Tab>x"}));
    EXPECT_EQ(commands.FindName(u"load")->Caption(1), u"Two");
    EXPECT_TRUE(commands.FindName(u"Empty")->Text().empty());
    const TCommandGroup& group = *copy->Database->CommandGroups().FindName(u"G");
    ASSERT_EQ(group.Count(), 2u);
    EXPECT_EQ(group.List()[0]->Name(), u"Load");
    EXPECT_EQ(group.List()[1]->Name(), u"Empty");
    EXPECT_EQ(group.Caption(9), u"");
}

class TParallelHost : public TCommandHost {
public:
    bool Parallel() const override { return true; }
};

TEST_F(StoredCommandFileTest, DamagedFilesFailTheLoad) {
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) Add(name, {TString(u"Show ") + name});
    Save();
    // Command files that end inside their captions; B's takes far longer to read than D's, so that
    // in parallel D's failure comes first and the report must still name B first.
    test::WriteObjectFile(Db.Dir / "Commands" / "1001.tdat", [](TFileWriter& writer) {
        writer.WriteString(u"Captions");
        for (int caption = 0; caption < 9; ++caption) writer.WriteString(TString(400000, u'b'));
    });
    test::WriteObjectFile(Db.Dir / "Commands" / "1003.tdat", [](TFileWriter& writer) {
        writer.WriteString(u"Captions");
        writer.WriteString(u"only one");
    });
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        test::THostScope host(parallel ? std::make_shared<TParallelHost>() : nullptr);
        test::TModelDatabase copy("StoredCommandDamaged");
        copy.Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy.Command({});
        EXPECT_FALSE(copy.Database->LoadFile(*command));
        const std::string output = Lines(command->Output());
        EXPECT_TRUE(output.starts_with("Error: Reading file.|File=")) << output;
        const size_t b = output.find("1001.tdat|Number=1001|Name=B|Message=");
        const size_t d = output.find("1003.tdat|Number=1003|Name=D|Message=");
        EXPECT_NE(b, std::string::npos) << output;
        // Every other file is read when the files are read in parallel, and the failures are
        // reported in the list's order; in order the load stops at the first.
        EXPECT_EQ(d == std::string::npos, !parallel) << output;
        if (parallel) {
            EXPECT_LT(b, d) << output;
        }
        const TCommandList& commands = copy.Database->Commands();
        EXPECT_EQ(commands.FindName(u"C")->Text().size(), parallel ? 1u : 0u);
        EXPECT_EQ(commands.FindName(u"A")->Text().size(), 1u);
    }
    // A damaged list file stops the load before any command file.
    std::ofstream(Db.Dir / "Commands" / "List.tdat", std::ios::binary | std::ios::trunc) << "broken";
    std::string output;
    EXPECT_EQ(Load(output), nullptr);
    EXPECT_TRUE(output.starts_with("Error: Reading file.|File=")) << output;
    EXPECT_NE(output.find("List.tdat|Message="), std::string::npos) << output;
}

}  // namespace
}  // namespace molvex

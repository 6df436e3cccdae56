/*
 * Runs the variable commands and the list beneath them against a throwaway database in a temporary
 * directory, then compares answers, numbers and file bytes with literals. A test builds a command
 * from option strings, hands it to a run function together with the fixture's list, and reads the
 * output back as records or joined lines. The list starts empty in each test, so a variable's
 * number follows from the creations and deletions before it, beginning at 1000. Tests that load a
 * saved list create the Variables folder first and rename the .temp files themselves, because
 * saving stops short of that step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "api/commands/Global/Variable/VariableRuns.h"
#include "command/CommandHost.h"
#include "database/VariableList.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/TextExport.h"
#include "foundation/UtilString.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using test::Records;
using test::TTestDataCommand;

// A database that is nothing but its directory and its variables.
class TTestDatabase : public TCommandDatabase, public TIdentifier {
public:
    // The list receives a pointer to this object while the constructor still runs. By then the
    // bases, FDirectory and FLock are built, because members are initialized in the order of their
    // declaration.
    explicit TTestDatabase(TString directory) : FDirectory(std::move(directory)), Variables(this, *this) {
        SetName(u"Demo");
    }
    TString DatabaseName() const override { return Name(); }
    TString DatabaseDirectory() const override { return FDirectory; }
    TLock& CommandLock() override { return FLock; }
    std::vector<std::pair<TString, TString>> VariableValues() const override { return Variables.Values(); }

private:
    TString FDirectory;
    TLock FLock;

public:
    // Declared after FDirectory and FLock, so it is built last and destroyed first, while the rest
    // of the database it points back to still exists.
    TVariableList Variables;
};

// A command as the Global/Variable commands declare it.
std::unique_ptr<TTestDataCommand> VariableCommand(TStringList input) {
    // The fields added here set the columns of a record: the name, ten captions and the value.
    // That is why an expected row has twelve strings, with Caption2 at the third place and the
    // value at the end.
    auto command = std::make_unique<TTestDataCommand>(std::move(input));
    command->SetEndpoint(THttpCommandEndpoint::ceApi);
    command->AddField(u"Variable", TFieldKind::fkString);
    for (int i = 1; i <= 10; ++i) command->AddField(u"Caption" + IntToStr(i), TFieldKind::fkString);
    command->AddField(u"Value", TFieldKind::fkString);
    return command;
}

// Member order matters here: the directory must exist before the database takes its path, and the
// reference binds to a member of the database. Db must therefore not be replaced during a test, or
// Variables would dangle.
class VariableListTest : public ::testing::Test {
protected:
    std::filesystem::path Dir = test::MakeTempDir("VariableListTest");
    std::unique_ptr<TTestDatabase> Db = std::make_unique<TTestDatabase>(Utf8ToStr(Dir.string()));
    TVariableList& Variables = Db->Variables;

    void TearDown() override { std::filesystem::remove_all(Dir); }

    // Returns a copy of the output lines, since the command that owns them ends with this call.
    // Used where the exact lines of an answer count, errors above all.
    TStringList Run(void (*run)(TVariableList&, TDataCommand&), TStringList input) {
        auto command = VariableCommand(std::move(input));
        run(Variables, *command);
        return command->Output().Lines();
    }
    // The records of a successful answer, else its output lines joined by "|".
    std::string RunRecords(void (*run)(TVariableList&, TDataCommand&), TStringList input) {
        // Records are read only after "OK"; an error answer comes back as text such as "Error:
        // Already exists.|Variable=RATE", so one string comparison covers both outcomes.
        auto command = VariableCommand(std::move(input));
        run(Variables, *command);
        if (command->Output()[0] == u"OK") return Records(*command);
        return StrToUtf8(StrJoin(command->Output().Lines(), u"|", false, false, false));
    }
    // Most tests use this for their setup and ignore the result. A creation that fails there shows
    // up only in the later expectations.
    std::string Create(TStringList input) {
        auto command = VariableCommand(std::move(input));
        RunCreateVariable(Variables, *command);
        if (command->Output()[0] == u"OK") return Records(*command);
        return StrToUtf8(StrJoin(command->Output().Lines(), u"|", false, false, false));
    }
    // The temporary directory starts without this folder, so a test that saves or writes files has
    // to create it first.
    std::filesystem::path Folder() const { return Dir / "Variables"; }
};

TEST_F(VariableListTest, CreateChecksTheNameAndTakesTheLastValue) {
    // The cases share one list and run in order: RATE clashes only because Rate was created by the
    // case before it.
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        // The empty-name check names no value, as for every kind of object.
        {{u"x", u"VARIABLE=  "}, "Error: Empty Variable."},
        {{u"x", u"VARIABLE=a[b"}, "Error: Char is reserved: = [ ]|Variable=a[b"},
        {{u"x", u"VARIABLE=Rate", u"CAPTION2=Zins", u"VALUE=1", u"VALUE=2.5"},
         R"([["Rate","","Zins","","","","","","","","","2.5"]])"},
        {{u"x", u"VARIABLE=RATE"}, "Error: Already exists.|Variable=RATE"},
        {{u"x", u"VARIABLE=Empty"}, R"([["Empty","","","","","","","","","","",""]])"},
    };
    for (const auto& c : cases) EXPECT_EQ(Create(c.Input), c.Answer);
    // Two of the five cases succeed. The failed ones use up no number: Rate comes after two errors
    // and still gets 1000.
    ASSERT_EQ(Variables.Count(), 2u);
    EXPECT_EQ(Variables.FindVariable(u"rate")->Number(), 1000);
    EXPECT_EQ(Variables.FindVariable(u"empty")->Number(), 1001);
    EXPECT_EQ(Variables.FindVariable(u"rate")->Database(), Db.get());

    auto show = VariableCommand({u"x", u"VARIABLE=rate"});
    RunShowVariable(Variables, *show);
    EXPECT_EQ(Records(*show), R"([["Rate","","Zins","","","","","","","","","2.5"]])");
    // The statistic counts the records shown, here the single variable asked for.
    EXPECT_EQ(show->Statistic().ValueByName(u"Records"), u"1");
    EXPECT_EQ(Run(RunShowVariable, {u"x", u"VARIABLE=nope"}), (TStringList{u"Error: Not found.", u"Variable=nope"}));
}

TEST_F(VariableListTest, ShowVariablesFindsSortsAndLimits) {
    // Created in the order b, a, c, so the numbers are 1000, 1001 and 1002. Sorting by name and
    // sorting by number then give different results, and the cases can tell them apart.
    Create({u"x", u"VARIABLE=b", u"CAPTION1=Beta", u"VALUE=2"});
    Create({u"x", u"VARIABLE=a", u"VALUE=1"});
    Create({u"x", u"VARIABLE=c", u"CAPTION10=Beta too", u"VALUE=3"});
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"x"},
         R"([["a","","","","","","","","","","","1"],["b","Beta","","","","","","","","","","2"],)"
         R"(["c","","","","","","","","","","Beta too","3"]])"},
        {{u"x", u"SORT=NUMBER.DESC", u"MAXRECORDS=2"},
         R"([["c","","","","","","","","","","Beta too","3"],["a","","","","","","","","","","","1"]])"},
        {{u"x", u"FIND=beta", u"SORT=VARIABLE.DESC"},
         R"([["c","","","","","","","","","","Beta too","3"],["b","Beta","","","","","","","","","","2"]])"},
        {{u"x", u"FIND=nothing"}, "[]"},
    };
    // Without SORT the order is by name. NUMBER.DESC with MAXRECORDS=2 gives c (1002) and a
    // (1001), so the limit applies after sorting. FIND ignores case and looks into the first
    // caption as well as the tenth.
    for (const auto& c : cases) EXPECT_EQ(RunRecords(RunShowVariables, c.Input), c.Answer);
    // Only the prefix is compared, which leaves the wording of the sort error free to change.
    EXPECT_EQ(Run(RunShowVariables, {u"x", u"SORT=SIZE"})[0].substr(0, 7), u"Error: ");
}

TEST_F(VariableListTest, FindValueAndValues) {
    Create({u"x", u"VARIABLE=Rate", u"VALUE=0.19"});
    Create({u"x", u"VARIABLE=Country", u"VALUE=DE"});
    // The lookup trims blanks and ignores case. A missing name gives an empty string, the same as
    // a variable with an empty value, so a caller who must tell them apart needs FindVariable.
    EXPECT_EQ(Variables.FindValue(u"  rATE "), u"0.19");
    EXPECT_EQ(Variables.FindValue(u"COUNTRY"), u"DE");
    EXPECT_EQ(Variables.FindValue(u"Missing"), u"");
    EXPECT_EQ(Variables.FindValue(u""), u"");
    // The pairs come in number order, Rate (1000) before Country (1001), and not by name.
    EXPECT_EQ(Db->VariableValues(),
              (std::vector<std::pair<TString, TString>>{{u"Rate", u"0.19"}, {u"Country", u"DE"}}));
}

TEST_F(VariableListTest, EditRenamesAndEmptiesAValueItIsNotGiven) {
    Create({u"x", u"VARIABLE=Rate", u"CAPTION1=Tax", u"CAPTION5=Five", u"VALUE=0.19"});
    Create({u"x", u"VARIABLE=Other"});
    // An edit treats the fields differently: captions that are not given stay, as Tax and Five do
    // here, while a value that is not given becomes empty.
    EXPECT_EQ(RunRecords(RunEditVariable, {u"x", u"VARIABLE=rate", u"NAME=VatRate"}),
              R"([["VatRate","Tax","","","","Five","","","","","",""]])");
    // The rename moves the name index too: the old name is gone, and the new one leads to the same
    // variable with its number 1000.
    EXPECT_EQ(Variables.FindVariable(u"rate"), nullptr);
    EXPECT_EQ(Variables.FindVariable(u"vatrate")->Number(), 1000);
    // A caption given as empty is cleared, unlike one left out: Caption1 goes, Caption5 stays.
    EXPECT_EQ(RunRecords(RunEditVariable, {u"x", u"VARIABLE=vatrate", u"CAPTION1=", u"VALUE=7"}),
              R"([["VatRate","","","","","Five","","","","","","7"]])");
    // A change of case alone is no clash with the variable itself.
    EXPECT_EQ(RunRecords(RunEditVariable, {u"x", u"VARIABLE=vatrate", u"NAME=VATRATE", u"VALUE=7"}),
              R"([["VATRATE","","","","","Five","","","","","","7"]])");
    // The clash is reported with the new name as requested, not with the name of the variable
    // being edited.
    EXPECT_EQ(Run(RunEditVariable, {u"x", u"VARIABLE=vatrate", u"NAME=other"}),
              (TStringList{u"Error: Already exists.", u"Variable=other"}));
    EXPECT_EQ(Run(RunEditVariable, {u"x", u"VARIABLE=nope", u"VALUE=1"}),
              (TStringList{u"Error: Not found.", u"Variable=nope"}));
    // The refused rename carried no value, which would have emptied the 7. That it is still there
    // shows the name check comes before the first change.
    EXPECT_EQ(Variables.FindValue(u"vatrate"), u"7");
}

TEST_F(VariableListTest, CopyTakesValueAndCaptionsOnly) {
    TStringList input = {u"x", u"VARIABLE=Rate", u"VALUE=0.19"};
    for (int i = 1; i <= 10; ++i) input.push_back(u"CAPTION" + IntToStr(i) + u"=C" + IntToStr(i));
    Create(input);
    // Gap takes number 1001 and gives it back, so the copy below must receive a freed number of
    // its own rather than anything derived from the source.
    Create({u"x", u"VARIABLE=Gap"});
    Run(RunDeleteVariable, {u"x", u"VARIABLE=Gap"});
    EXPECT_EQ(Run(RunCopyVariable, {u"x", u"VARIABLE=nope", u"COPY=x"}),
              (TStringList{u"Error: Not found.", u"Variable=nope"}));
    // A copy onto the source's own name is refused, also in other case; an edit would allow that
    // change.
    EXPECT_EQ(Run(RunCopyVariable, {u"x", u"VARIABLE=rate", u"COPY=RATE"}),
              (TStringList{u"Error: Already exists.", u"Variable=RATE"}));
    EXPECT_EQ(Run(RunCopyVariable, {u"x", u"VARIABLE=rate", u"COPY="}), (TStringList{u"Error: Empty Variable."}));
    EXPECT_EQ(RunRecords(RunCopyVariable, {u"x", u"VARIABLE=rate", u"COPY=Rate2"}),
              R"([["Rate2","C1","C2","C3","C4","C5","C6","C7","C8","C9","C10","0.19"]])");
    TVariable* copy = Variables.FindVariable(u"rate2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Number(), 1001);
    // Changes the source after copying. The copy keeping C3 and 0.19 proves that it holds its own
    // texts. Caption(2) counts from zero and is Caption3.
    Run(RunEditVariable, {u"x", u"VARIABLE=rate", u"CAPTION3=changed", u"VALUE=1"});
    EXPECT_EQ(copy->Caption(2), u"C3");
    EXPECT_EQ(copy->Value(), u"0.19");
}

TEST_F(VariableListTest, DeleteIsAllOrNothing) {
    Create({u"x", u"VARIABLE=a"});
    Create({u"x", u"VARIABLE=b"});
    Create({u"x", u"VARIABLE=c"});
    // Names can come as one comma list or as repeated options. In both forms they are all looked
    // up before the first deletion, so "a" survives the failing "nope", and the count below is
    // still 3.
    EXPECT_EQ(Run(RunDeleteVariable, {u"x", u"VARIABLE=a,nope"}),
              (TStringList{u"Error: Not found.", u"Variable=nope"}));
    EXPECT_EQ(Run(RunDeleteVariable, {u"x", u"VARIABLE=a", u"VARIABLE=nope"}),
              (TStringList{u"Error: Not found.", u"Variable=nope"}));
    EXPECT_EQ(Variables.Count(), 3u);
    // Blanks around the names in the list are trimmed and case is ignored.
    EXPECT_EQ(Run(RunDeleteVariable, {u"x", u"VARIABLE=A, c"}), (TStringList{u"OK"}));
    ASSERT_EQ(Variables.Count(), 1u);
    // Positions close up after a deletion while numbers do not: b moves to position 0 and keeps
    // its number.
    EXPECT_EQ(Variables.Variable(0).Name(), u"b");
    // The freed number is the next one given.
    Create({u"x", u"VARIABLE=d"});
    // Both 1000 (a) and 1002 (c) are free at this point, and the lowest is taken.
    EXPECT_EQ(Variables.FindVariable(u"d")->Number(), 1000);
}

TEST_F(VariableListTest, AnOldListFileLoadsEmpty) {
    std::filesystem::create_directories(Folder());
    {
        // The block ends the life of the writer and its file before the list is loaded. Close is
        // checked because buffered bytes may reach the disk only then.
        TString error;
        auto file = FileSystem().NewWritableFile(Utf8ToStr((Folder() / "List.tdat").string()), error);
        ASSERT_TRUE(file);
        TFileWriter writer(*file);
        writer.WriteInteger(int32_t(15));
        writer.WriteInteger(int32_t(99));  // whatever followed in that format is not read
        ASSERT_TRUE(writer.Close());
    }
    // Puts a variable in memory so that the load has something to drop. A list starting with the
    // integer 15 counts as a successful load of nothing, without a message.
    Create({u"x", u"VARIABLE=before"});
    TTestDataCommand load;
    EXPECT_TRUE(Variables.LoadFile(load.Output(), false));
    EXPECT_EQ(Variables.Count(), 0u);
    EXPECT_TRUE(load.Output().Empty());
    // No list file at all leaves the list as it is.
    std::filesystem::remove_all(Folder());
    Create({u"x", u"VARIABLE=kept"});
    EXPECT_TRUE(Variables.LoadFile(load.Output(), false));
    EXPECT_EQ(Variables.Count(), 1u);
}

// The parameter goes to both SaveFile and LoadFile, so a list saved in one mode is read back in
// the same mode.
class VariableListFileTest : public VariableListTest, public ::testing::WithParamInterface<bool> {
protected:
    // Saves, renames the .temp files as the database's save does, and loads into a fresh database.
    std::unique_ptr<TTestDatabase> SaveAndReload() {
        TTestDataCommand save;
        EXPECT_TRUE(Variables.SaveFile(save.Output(), GetParam()));
        EXPECT_TRUE(save.Output().Empty());
        for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
            // A copy, because replace_extension changes the path it is called on; entry.path()
            // keeps the .temp name as the source of the rename.
            std::filesystem::path target = entry.path();
            if (target.extension() == ".temp") std::filesystem::rename(entry.path(), target.replace_extension(".tdat"));
        }
        // The new database shares the directory, but its list is still empty until the caller runs
        // LoadFile. This lets a test damage the files in between.
        return std::make_unique<TTestDatabase>(Utf8ToStr(Dir.string()));
    }
};

TEST_P(VariableListFileTest, SaveAndLoadKeepEverything) {
    std::filesystem::create_directories(Folder());
    // Numbers run from 1000 to 1039. The first and the last caption are filled and those between
    // are empty, so a shifted caption would show; the value carries a tab to prove it is stored
    // unchanged.
    for (int i = 0; i < 40; ++i)
        Create({u"x", u"VARIABLE=v" + IntToStr(i), u"CAPTION1=c" + IntToStr(i), u"CAPTION10=z",
                u"VALUE=line\ttab " + IntToStr(i)});
    // Leaves gaps at 1003 and 1017. The 38 remaining variables must keep their numbers through the
    // files instead of being numbered anew.
    Run(RunDeleteVariable, {u"x", u"VARIABLE=v3,v17"});
    auto loaded = SaveAndReload();
    TTestDataCommand load;
    ASSERT_TRUE(loaded->Variables.LoadFile(load.Output(), GetParam()));
    EXPECT_TRUE(load.Output().Empty());
    EXPECT_EQ(loaded->VariableValues(), Db->VariableValues());
    ASSERT_EQ(loaded->Variables.Count(), 38u);
    for (size_t i = 0; i < Variables.Count(); ++i) {
        const TVariable& a = Variables.Variable(i);
        const TVariable& b = loaded->Variables.Variable(i);
        EXPECT_EQ(a.Number(), b.Number());
        EXPECT_EQ(a.Captions(), b.Captions());
        // The loaded variables must belong to the new database, not to the one that saved them.
        EXPECT_EQ(b.Database(), loaded.get());
    }
    EXPECT_EQ(loaded->Variables.FindValue(u"V5"), u"line\ttab 5");
    // The name index is rebuilt: new variables take the freed number and names stay unique.
    auto command = VariableCommand({u"x", u"VARIABLE=V20"});
    RunCreateVariable(loaded->Variables, *command);
    EXPECT_EQ(command->Output()[0], u"Error: Already exists.");
    // The lowest gap survives the reload: v3 had 1003, so the new variable gets it.
    EXPECT_EQ(loaded->Variables.CreateVariable(u"new", {}, u"").Number(), 1003);
}

TEST_P(VariableListFileTest, ACutObjectFileIsReported) {
    std::filesystem::create_directories(Folder());
    Create({u"x", u"VARIABLE=first", u"VALUE=1"});
    Create({u"x", u"VARIABLE=Second", u"CAPTION1=long enough to be cut", u"VALUE=2"});
    auto loaded = SaveAndReload();
    // The object file is named after the variable's number; Second was created second and has
    // 1001.
    const std::filesystem::path cut = Folder() / "1001.tdat";
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 8);
    TTestDataCommand load;
    EXPECT_FALSE(loaded->Variables.LoadFile(load.Output(), GetParam()));
    const TStringList& lines = load.Output().Lines();
    // Stops the test here on a different count, since the lines are then read by index.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], u"Error: Reading file.");
    EXPECT_EQ(lines[1], u"File=" + Utf8ToStr(cut.string()));
    EXPECT_EQ(lines[2], u"Number=1001");
    EXPECT_EQ(lines[3], u"Name=Second");
    EXPECT_EQ(lines[4].substr(0, 8), u"Message=");
    // The message text comes from the failing read and is not fixed here; it only has to be more
    // than the bare prefix of eight characters.
    EXPECT_GT(lines[4].size(), 8u);
    // A failed load keeps what it could read: false does not mean that the list is empty.
    EXPECT_EQ(loaded->Variables.FindValue(u"first"), u"1");
}

// Names the two runs in the test report: false is Serial, true is Parallel.
INSTANTIATE_TEST_SUITE_P(SerialAndParallel, VariableListFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Parallel" : "Serial"; });

TEST_F(VariableListTest, SaveTextWritesValuesAsTheyAre) {
    std::filesystem::create_directories(Folder());
    Create({u"x", u"VARIABLE=b", u"CAPTION2=Zwei", u"VALUE=x\ty"});
    Create({u"x", u"VARIABLE=a\u00e4"});
    const std::string header =
        "Variable\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\t"
        "Caption8\tCaption9\tCaption10\tValue\r\n";
    // The export's text, committed.
    const auto text = [&](bool brackets, TTextEncoding coding) {
        // A fresh export for each call: SaveText writes the text, and Commit has to follow before
        // Variables.txt is read.
        TTextExport files(Utf8ToStr(Dir.string()));
        EXPECT_TRUE(Variables.SaveText(files, brackets, coding));
        EXPECT_TRUE(files.Commit());
        // Binary mode keeps the line ends and the byte order mark as they are in the file.
        std::ifstream file(Folder() / "Variables.txt", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    // UTF-8 starts with a byte order mark. The tab inside the value is not escaped, so without
    // brackets that line has one column more than the header.
    EXPECT_EQ(text(false, TTextEncoding::teUtf8),
              "\xEF\xBB\xBF" + header + "b\t\tZwei\t\t\t\t\t\t\t\t\tx\ty\r\n" + "a\xC3\xA4\t\t\t\t\t\t\t\t\t\t\t\r\n");
    // ANSI has no byte order mark and writes the umlaut as the single byte E4. Brackets go around
    // values, empty ones too, but not around the header.
    EXPECT_EQ(text(true, TTextEncoding::teAnsi), header +
                                                     "[b]\t[]\t[Zwei]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[x\ty]\r\n" +
                                                     "[a\xE4]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\r\n");

    const std::string missing = (Dir / "missing").string();
    TTextExport files(Utf8ToStr(missing));
    EXPECT_FALSE(Variables.SaveText(files, false, TTextEncoding::teUtf8));
    // The failure names the final file, not a temporary one, and the system's own message is
    // passed on. Commit then refuses as well.
    EXPECT_EQ(StrToUtf8(files.FailedFile()), missing + "/Variables/Variables.txt");
    EXPECT_EQ(StrToUtf8(files.FailedMessage()), "No such file or directory");
    EXPECT_FALSE(files.Commit());
}

TEST_F(VariableListTest, ACutListFileIsReported) {
    std::filesystem::create_directories(Folder());
    Create({u"x", u"VARIABLE=first"});
    TTestDataCommand save;
    ASSERT_TRUE(Variables.SaveFile(save.Output(), false));
    // Only the list file gets its final name, which is enough here because the load already fails
    // on the list.
    std::filesystem::rename(Folder() / "List.temp", Folder() / "List.tdat");
    std::filesystem::resize_file(Folder() / "List.tdat", 12);
    TTestDatabase loaded(Utf8ToStr(Dir.string()));
    TTestDataCommand load;
    EXPECT_FALSE(loaded.Variables.LoadFile(load.Output(), false));
    const TStringList& lines = load.Output().Lines();
    // Three lines instead of the five for a cut object file: with the list itself unreadable there
    // is no number or name to report.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"Error: Reading file.");
    EXPECT_EQ(lines[1], u"File=" + Utf8ToStr((Folder() / "List.tdat").string()));
    EXPECT_EQ(lines[2].substr(0, 8), u"Message=");
    EXPECT_EQ(loaded.Variables.Count(), 0u);
}

}  // namespace
}  // namespace molvex

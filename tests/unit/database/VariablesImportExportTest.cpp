/*
 * Exports variables to text files and imports them again, through the commands and also directly
 * through the exporter and importer. The fixture gives the database a file area on disk; a command
 * gets a session pointing to that database, so file names in its options are resolved within the
 * area. Tests write raw bytes there, run a command and compare one string holding the answer and
 * its statistic, then the variables left in the list. An import clears the list by default, so the
 * starting content is part of what many tests check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "api/commands/Global/Variable/VariableRuns.h"
#include "command/CommandHost.h"
#include "database/VariableList.h"
#include "database/VariablesExport.h"
#include "database/VariablesImport.h"
#include "foundation/UtilString.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::TTestDataCommand;

// A database that is nothing but its directory, its file area and its variables.
class TTestDatabase : public TCommandDatabase, public TIdentifier {
public:
    // As members are initialized in declaration order, the directory and the lock are ready when
    // the list receives the pointer to this database.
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
    TVariableList Variables;
};

std::string Join(const TStringList& lines) { return StrToUtf8(StrJoin(lines, u"|", false, false, false)); }

class VariablesImportExportTest : public ::testing::Test {
protected:
    fs::path Dir = test::MakeTempDir("VariablesImportExportTest");
    // The place that {Files} and <Files> in a FILE option stand for, and the base of file names
    // without a prefix.
    fs::path Area = Dir / "Files";
    std::unique_ptr<TTestDatabase> Db = std::make_unique<TTestDatabase>(Utf8ToStr(Dir.string()));
    TVariableList& Variables = Db->Variables;

    // WriteArea does not create directories, so the area must exist before a test body runs.
    void SetUp() override { fs::create_directories(Area); }
    void TearDown() override { fs::remove_all(Dir); }

    // A command on the database, as the command core hands it over.
    std::unique_ptr<TTestDataCommand> Command(TStringList input) {
        // The first entry of a command's input is no option, so a placeholder goes in front and
        // tests pass options only.
        input.insert(input.begin(), u"Test");
        auto command = std::make_unique<TTestDataCommand>(std::move(input));
        auto session = std::make_shared<TCommandSession>();
        // The aliasing constructor with an empty owner gives a shared pointer that refers to the
        // database without owning it. The fixture's unique_ptr stays the sole owner; an ordinary
        // shared_ptr here would delete the database a second time.
        session->FDatabase = std::shared_ptr<TCommandDatabase>(std::shared_ptr<void>(), Db.get());
        command->SetSession(session);
        return command;
    }
    // The output lines joined by "|", and " / " with the statistic lines when there are any.
    std::string Run(void (*run)(TVariableList&, TDataCommand&), TStringList input) {
        auto command = Command(std::move(input));
        run(Variables, *command);
        std::string answer = Join(command->Output().Lines());
        // An expected error without " / " therefore also states that the command wrote no
        // statistic.
        if (!command->Statistic().Empty()) answer += " / " + Join(command->Statistic().Lines());
        return answer;
    }
    std::string Import(TStringList input) { return Run(RunImportVariables, std::move(input)); }
    std::string Export(TStringList input) { return Run(RunExportVariables, std::move(input)); }

    // Goes straight to the list, past the reading and checking of options, to set up content
    // quickly.
    void Add(const TString& name, const TString& value, TCaptionArray captions = {}) {
        Variables.StoreVariable(name, captions, value);
    }
    // name=value of every variable in number order, joined by "|".
    std::string Values() const {
        TStringList lines;
        for (const auto& [name, value] : Variables.Values()) lines.push_back(name + u"=" + value);
        return Join(lines);
    }
    void WriteArea(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // an import opens it. An existing file of that name is replaced.
        std::ofstream(Area / name, std::ios::binary) << bytes;
    }
    std::string ReadArea(const std::string& name) const {
        std::ifstream file(Area / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

// Column options for the whole line: name, the ten captions and the value.
TStringList AllColumns() {
    // Columns in options count from 1: the name is COLUMN1, Caption1 is COLUMN2, Caption10 is
    // COLUMN11 and the value is COLUMN12, the order in which an export writes them.
    TStringList input{u"VARIABLE=COLUMN1", u"VALUE=COLUMN12"};
    for (int n = 1; n <= 10; ++n) input.push_back(u"CAPTION" + IntToStr(n) + u"=COLUMN" + IntToStr(n + 1));
    return input;
}

TEST_F(VariablesImportExportTest, ExportThenImportRestoresTheVariables) {
    TCaptionArray captions;
    for (size_t i = 0; i < captions.size(); ++i) captions[i] = u"Cap " + IntToStr(int64_t(i) + 1);
    Add(u"Rate", u"2.5", captions);
    // Holds quotes, a comma and letters outside ASCII, so the same value tests the encoding, the
    // quoting and the splitting further down.
    Add(u"Grüße", u"a \"quoted\", text");
    Add(u"Empty", u"");
    captions[9] = u"Zehn";
    Add(u"Tenth", u"x", captions);
    // Frees number 1002 between Grüße and Tenth, which Last then takes. The order differs from the
    // order of creation, and the comparison with "before" checks that it survives the round trip.
    Variables.DeleteIdentifier(Variables.FindVariable(u"Empty"));
    Add(u"Last", u"9");
    const std::string before = Values();

    EXPECT_EQ(Export({u"FILE={Files}\\out.txt"}), "OK / Records=4");
    const std::string text = ReadArea("out.txt");
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    std::string header = "Variable";
    for (int n = 1; n <= 10; ++n) header += "\tCaption" + std::to_string(n);
    // Eight is the length of a tab, "Value" and the line break. The column titles have no brackets
    // although the values below them do.
    EXPECT_EQ(text.substr(3, header.size() + 8), header + "\tValue\r\n");
    // The literal is split before the "e" because that letter is a hex digit and would otherwise
    // be read as part of the escape \x9F.
    EXPECT_NE(text.find("\r\n[Gr\xC3\xBC\xC3\x9F"
                        "e]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t"
                        "[a \"quoted\", text]\r\n"),
              std::string::npos);

    // Clearing is the default: what the database held before is gone.
    Add(u"Stranger", u"1");
    // Besides the stranger, which must vanish, a caption is altered that the import has to set
    // back.
    Variables.FindVariable(u"rate")->SetCaption(0, u"changed");
    TStringList input = AllColumns();
    input.push_back(u"FILE=out.txt");
    input.push_back(u"HEADERS=1");
    EXPECT_EQ(Import(input), "OK / Records=4|Errors=0");
    EXPECT_EQ(Values(), before);
    // The brackets of the export are taken off again on import, and the empty pairs between give
    // empty captions.
    EXPECT_EQ(Variables.FindVariable(u"Tenth")->Captions(), captions);
    EXPECT_EQ(Variables.FindVariable(u"Rate")->Caption(0), u"Cap 1");
    EXPECT_EQ(Variables.FindVariable(u"Last")->Caption(0), u"");

    // Quoted texts without brackets come back with the separator and the quotes they hold.
    EXPECT_EQ(Export({u"FILE=q.csv", u"QUOTED=TRUE", u"BRACKETS=FALSE", u"FIELDSEPARATOR=COMMA"}), "OK / Records=4");
    // Inner quotes are doubled and the comma stays inside the quoted field, so the reader can undo
    // both.
    EXPECT_NE(ReadArea("q.csv").find("\r\n\"Gr\xC3\xBC\xC3\x9F"
                                     "e\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                                     "\"a \"\"quoted\"\", text\"\r\n"),
              std::string::npos);
    // Empties the list so that the values compared below can only come from the file.
    Variables.ClearVariables();
    input = AllColumns();
    // The separator may be given as the character or as its word: the export used COMMA and the
    // import uses the comma itself.
    for (const char16_t* option : {u"FILE=q.csv", u"HEADERS=1", u"QUOTED=TRUE", u"FIELDSEPARATOR=,"})
        input.push_back(option);
    EXPECT_EQ(Import(input), "OK / Records=4|Errors=0");
    EXPECT_EQ(Values(), before);

    // Unquoted, the separator inside a value splits it.
    EXPECT_EQ(Export({u"FILE=c.csv", u"BRACKETS=FALSE", u"FIELDSEPARATOR=,"}), "OK / Records=4");
    input = AllColumns();
    for (const char16_t* option : {u"FILE=c.csv", u"HEADERS=1", u"FIELDSEPARATOR=COMMA"}) input.push_back(option);
    EXPECT_EQ(Import(input), "OK / Records=4|Errors=0");
    // Column 12 ends at the comma, and the rest of the text becomes column 13, which no option
    // asks for. The quotes stay because the import was not told to expect quoting. The line still
    // counts as a record without error.
    EXPECT_EQ(Variables.FindVariable(u"Grüße")->Value(), u"a \"quoted\"");
}

TEST_F(VariablesImportExportTest, ExportOptionsShapeTheFile) {
    TCaptionArray captions;
    captions[1] = u"Two";
    captions[9] = u"Ten";
    Add(u"Rate", u"1", captions);
    Add(u"Tax", u"2");
    // Turns off everything that has a switch here. The name column remains, so a line has at least
    // one field.
    TStringList bare{u"FILE=out.txt", u"HEADER=FALSE", u"VALUE=FALSE"};
    for (int n = 1; n <= 10; ++n) bare.push_back(u"CAPTION" + IntToStr(n) + u"=FALSE");
    // The second case shows that brackets go inside the quotes and that MAXRECORDS=1 drops Tax. In
    // the third, a MAXRECORDS that is no number sets no limit, and the unknown CODING still writes
    // UTF-8 with its byte order mark.
    const struct {
        TStringList Input;
        const char* Answer;
        const char* File;  // after the byte order mark
    } cases[] = {
        {bare, "OK / Records=2", "[Rate]\r\n[Tax]\r\n"},
        {{u"FILE=out.txt", u"CAPTION1=FALSE", u"CAPTION3=FALSE", u"CAPTION4=FALSE", u"CAPTION5=FALSE",
          u"CAPTION6=FALSE", u"CAPTION7=FALSE", u"CAPTION8=FALSE", u"CAPTION9=FALSE", u"QUOTED=TRUE",
          u"FIELDSEPARATOR=VERTICALLINE", u"MAXRECORDS=1"},
         "OK / Records=1",
         "\"Variable\"|\"Caption2\"|\"Caption10\"|\"Value\"\r\n\"[Rate]\"|\"[Two]\"|\"[Ten]\"|\"[1]\"\r\n"},
        // Options read later override earlier ones; words other than TRUE switch off.
        {{u"FILE=out.txt", u"HEADER=FALSE", u"HEADER=TRUE", u"VALUE=YES", u"BRACKETS=FALSE",
          u"FIELDSEPARATOR=SEMICOLON", u"MAXRECORDS=none", u"CODING=ANYTHING", u"CAPTION1=FALSE", u"CAPTION3=FALSE",
          u"CAPTION4=FALSE", u"CAPTION5=FALSE", u"CAPTION6=FALSE", u"CAPTION7=FALSE", u"CAPTION8=FALSE",
          u"CAPTION9=FALSE", u"CAPTION10=FALSE"},
         "OK / Records=2",
         "Variable;Caption2\r\nRate;Two\r\nTax;\r\n"},
    };
    // The cases write to the same file, so comparing the whole content also shows that an export
    // replaces the old file instead of adding to it.
    for (const auto& c : cases) {
        EXPECT_EQ(Export(c.Input), c.Answer) << Join(c.Input);
        EXPECT_EQ(ReadArea("out.txt"), std::string("\xEF\xBB\xBF") + c.File) << Join(c.Input);
    }

    // Removed so that the check below proves the refused export created no file, rather than
    // finding the one from the last case.
    fs::remove(Area / "out.txt");
    EXPECT_EQ(Export({u"FILE=out.txt", u"FIELDSEPARATOR=PIPE"}), "Error: Invalid separator.|FieldSeparator=PIPE");
    EXPECT_FALSE(fs::exists(Area / "out.txt"));
}

TEST_F(VariablesImportExportTest, ExportFailuresGiveTheSystemsMessage) {
    Add(u"Rate", u"1");
    // An export does not create directories below the file area.
    EXPECT_EQ(Export({u"FILE=missing/out.txt"}), "Error: Export error.|No such file or directory");
    // With no FILE option there is no name to open, and the answer is the same.
    EXPECT_EQ(Export({u"HEADER=FALSE"}), "Error: Export error.|No such file or directory");
    EXPECT_EQ(Export({u"FILE=../out.txt"}), "Error: Directory up (..) not allowed.|File=../out.txt");
    EXPECT_FALSE(fs::exists(Dir / "out.txt"));

    TTestDataCommand command;
    TVariablesExport exporter(Variables);
    // The exporter takes the path as it is, which allows the device here. On Linux /dev/full can
    // be opened, but writing to it fails for lack of space, so this reaches a failure after
    // opening.
    exporter.ExportFile(command.Output(), command.Statistic(), u"/dev/full");
    EXPECT_EQ(Join(command.Output().Lines()), "Error: Export error.|No space left on device");
}

// A database directory without a file area gets it with the first export; an import makes none.
TEST_F(VariablesImportExportTest, AnExportMakesAMissingFileArea) {
    Add(u"Rate", u"1");
    fs::remove_all(Area);
    // The answer does not matter here; the next line checks only that the failing import left no
    // directory behind.
    Import({u"FILE=in.txt", u"VARIABLE=COLUMN1"});
    EXPECT_FALSE(fs::exists(Area));
    EXPECT_EQ(Export({u"FILE=out.txt"}), "OK / Records=1");
    EXPECT_TRUE(fs::is_regular_file(Area / "out.txt"));
}

TEST_F(VariablesImportExportTest, BadOptionsAndMissingFilesChangeNothing) {
    Add(u"Keep", u"1");
    // A readable file with a good line, so the refusals below come from the options and not from
    // the data.
    WriteArea("in.txt", "a\t1\r\n");
    fs::create_directories(Dir / "outside");
    std::ofstream(Dir / "outside" / "secret.txt") << "s\t1\r\n";
    // Puts a link inside the area that leads to an existing file outside it. The import answers
    // "File not found." for that path.
    fs::create_directory_symlink(Dir / "outside", Area / "out");
    // Columns start at 1, so COLUMN0 is refused like an unknown word. <Database> expands to an
    // absolute path, which is not accepted, and ".." is refused even where it follows the file
    // area's own prefix.
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"FILE=in.txt", u"CAPTION3=ITEM"}, "Error: Invalid column.|Column=ITEM"},
        {{u"FILE=in.txt", u"VARIABLE=COLUMN0"}, "Error: Invalid column.|Column=COLUMN0"},
        {{u"FILE=in.txt", u"VALUE=UID"}, "Error: Invalid column.|Column=UID"},
        // The first option that fails ends the reading.
        {{u"CODING=LATIN1", u"VARIABLE=FIXED"}, "Error: Invalid coding.|Coding=LATIN1"},
        {{u"FIELDSEPARATOR=PIPE", u"CODING=LATIN1"}, "Error: Invalid separator.|FieldSeparator=PIPE"},
        {{u"VARIABLE=COLUMN1"}, "Error: File is empty."},
        {{u"VARIABLE=COLUMN1", u"FILE=<Files>/nothing.txt"}, "Error: File not found.|File=nothing.txt"},
        {{u"VARIABLE=COLUMN1", u"FILE=<Database>/Variables/List.tdat"},
         "Error: Absolute path not allowed.|File=" + Dir.string() + "/Variables/List.tdat"},
        {{u"VARIABLE=COLUMN1", u"FILE=out/secret.txt"}, "Error: File not found.|File=out/secret.txt"},
        {{u"VARIABLE=COLUMN1", u"FILE={files}\\..\\in.txt"}, "Error: Directory up (..) not allowed.|File=../in.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Import(c.Input), c.Answer) << Join(c.Input);
        // Clearing is on by default in these cases, so Keep surviving shows that the list is not
        // touched before options and file have been accepted.
        EXPECT_EQ(Values(), "Keep=1") << Join(c.Input);
    }

    // A file that exists but cannot be read leaves the variables too.
    TTestDataCommand command;
    // Used directly, the importer takes the path to open and, apart from it, the name for the
    // answers. On Linux /proc/self/mem opens, but reading from its start fails, which gives a read
    // error after a successful open.
    TVariablesImport import(Variables);
    import.SetName(0);
    import.ImportFile(command.Output(), command.Statistic(), u"/proc/self/mem", u"mem");
    EXPECT_EQ(Join(command.Output().Lines()), "Error: Reading file.|File=mem|Message=Input/output error");
    EXPECT_EQ(Values(), "Keep=1");
}

TEST_F(VariablesImportExportTest, ClearAndUpdate) {
    TCaptionArray captions;
    captions[0] = u"old";
    Add(u"Rate", u"1", captions);
    Add(u"Other", u"2");
    // The name is written in lower case to show which spelling wins: the stored one on an update,
    // the file's after clearing.
    WriteArea("in.txt", "rate\t5\r\nNew\t6\r\n");
    EXPECT_EQ(Import({u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"CLEAR=FALSE"}),
              "OK / Records=2|Errors=0");
    // The existing variable keeps its name and number and loses the caption the line lacks.
    EXPECT_EQ(Values(), "Rate=5|Other=2|New=6");
    // Updating keeps the variable itself, so its number stays 1000, but its content is replaced as
    // a whole.
    EXPECT_EQ(Variables.FindVariable(u"Rate")->Number(), 1000);
    EXPECT_EQ(Variables.FindVariable(u"Rate")->Caption(0), u"");

    // With the default clearing, Other is gone and Rate is created anew from the line as "rate".
    EXPECT_EQ(Import({u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2"}), "OK / Records=2|Errors=0");
    EXPECT_EQ(Values(), "rate=5|New=6");

    // Without a name column no data line can be read.
    EXPECT_EQ(Import({u"FILE=in.txt", u"VALUE=COLUMN2", u"CLEAR=FALSE"}), "Error: Reading file.|File=in.txt");
    // Both lines are skipped as headers, so the missing name column never matters. The import
    // succeeds with no records, and as it also clears, the list ends up empty.
    EXPECT_EQ(Import({u"FILE=in.txt", u"VALUE=COLUMN2", u"HEADERS=2"}), "OK / Records=0|Errors=0");
    EXPECT_EQ(Values(), "");
}

TEST_F(VariablesImportExportTest, AdjustCleansReservedCharacters) {
    // Adjusting is on by default. The outer brackets go first; then "=" is dropped from name and
    // value, giving AB and xy. In a caption square brackets become round ones and outer blanks are
    // trimmed: " (c[d]) " becomes "(c(d))".
    WriteArea("in.txt", "[A=B]\t[x=y]\t[ (c[d]) ]\r\n");
    const TStringList columns{u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"CAPTION4=COLUMN3"};
    EXPECT_EQ(Import(columns), "OK / Records=1|Errors=0");
    EXPECT_EQ(Values(), "AB=xy");
    EXPECT_EQ(Variables.FindVariable(u"AB")->Caption(3), u"(c(d))");

    // One pair of outer brackets is still removed without adjusting: "[c]]" leaves "c]", which
    // then fails on the bracket that remains.
    const struct {
        std::string Line;
        std::string Answer;
    } cases[] = {
        {"[A=B]\tv\tc", "Error: Char is reserved: = [ ]|Variable=A=B"},
        {"A\tv=1\tc", "Error: Char is reserved: = [ ]|Value=v=1"},
        {"A\t[v]\t[c]]", "Error: Char is reserved: = [ ]|Caption=c]"},
        // The name's check comes first, the blank name's last.
        {"[a[b]\tv=1", "Error: Char is reserved: = [ ]|Variable=a[b"},
        {"[ ]\tv=1", "Error: Char is reserved: = [ ]|Value=v=1"},
        {"[ ]\t[v]\tc", "Error: Empty Variable."},
    };
    TStringList input = columns;
    input.push_back(u"ADJUST=FALSE");
    for (const auto& c : cases) {
        WriteArea("in.txt", c.Line + "\r\n");
        EXPECT_EQ(Import(input), c.Answer) << c.Line;
    }
    // Follows ADJUST=FALSE in the same input; the later option wins.
    input.push_back(u"ADJUST=TRUE");
    // Adjusting removes the "=" and leaves only blanks, so the check for an empty name has to look
    // at the adjusted text.
    WriteArea("in.txt", "[ = ]\tv\r\n");
    EXPECT_EQ(Import(input), "Error: Empty Variable.");
}

TEST_F(VariablesImportExportTest, HeadersMaxRecordsContainsAndSkipPickTheLines) {
    // The third line consists of a tab, a blank and a control character. It counts as blank,
    // giving neither a record nor an error.
    WriteArea("in.txt",
              "Name\tValue\r\n"
              "a\t1\r\n"
              "\t \x01\r\n"
              "c\t3\r\n"
              "d&e\t4\r\n"
              "f\t5\r\n");
    const struct {
        TStringList Options;
        const char* Answer;
        const char* Values;
    } cases[] = {
        {{u"HEADERS=1"}, "OK / Records=4|Errors=0", "a=1|c=3|d&e=4|f=5"},
        // Lines 2 and 3 only, though line 3 is blank.
        {{u"HEADERS=1", u"MAXRECORDS=2"}, "OK / Records=1|Errors=0", "a=1"},
        {{u"HEADERS=1", u"MAXRECORDS=3"}, "OK / Records=2|Errors=0", "a=1|c=3"},
        // A count that is no integer is 0.
        {{u"HEADERS=two", u"MAXRECORDS=3"}, "OK / Records=2|Errors=0", "Name=Value|a=1"},
        {{u"HEADERS=1", u"MAXRECORDS=-1", u"SKIP=D"}, "OK / Records=3|Errors=0", "a=1|c=3|f=5"},
        // Clients send these encoded; ignoring case, as the command core upper-cases them.
        {{u"HEADERS=1", u"CONTAINS=D&#38;E"}, "OK / Records=1|Errors=0", "d&e=4"},
        {{u"HEADERS=1", u"CONTAINS=&amp;", u"SKIP=&#38;E"}, "OK / Records=0|Errors=0", ""},
        {{u"HEADERS=1", u"CONTAINS=&", u"SKIP=E&"}, "OK / Records=1|Errors=0", "d&e=4"},
    };
    for (const auto& c : cases) {
        TStringList input{u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"ADJUST=FALSE"};
        // Appended to the common options; since an import clears by default, no case sees
        // variables of the one before.
        input.insert(input.end(), c.Options.begin(), c.Options.end());
        EXPECT_EQ(Import(input), c.Answer) << Join(c.Options);
        EXPECT_EQ(Values(), c.Values) << Join(c.Options);
    }
}

TEST_F(VariablesImportExportTest, IgnoreErrorsCountsFailingLines) {
    WriteArea("in.txt", "a\t1\nb=\t2\n\t3\nd\t4\n");
    const TStringList input{u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"ADJUST=FALSE"};
    EXPECT_EQ(Import(input), "Error: Char is reserved: = [ ]|Variable=b=");
    // The first line was fine and is still not stored, because the import stopped at the second.
    EXPECT_EQ(Values(), "");

    TStringList ignoring = input;
    // Last one wins: of the two errors, the message for the reserved character is replaced by the
    // one for the empty name, while the statistic counts both.
    ignoring.push_back(u"IGNOREERRORS=TRUE");
    // The answer keeps the error of the last failing line below "OK".
    EXPECT_EQ(Import(ignoring), "OK|Error: Empty Variable. / Records=2|Errors=2");
    EXPECT_EQ(Values(), "a=1|d=4");
}

// An import takes every line or none: a failing line, or a reading that fails, leaves the
// variables as they were, cleared or not.
TEST_F(VariablesImportExportTest, AFailingImportChangesNoVariable) {
    TCaptionArray captions;
    captions[0] = u"kept";
    Add(u"Rate", u"1", captions);
    Add(u"Tax", u"2");
    const std::string before = Values();
    // The good line for Rate stands before the failing one. Storing line by line would already
    // have changed Rate to 5 and lost its caption when the error came.
    WriteArea("in.txt", "rate\t5\r\nb=\t2\r\nNew\t6\r\n");
    // Both modes are needed: with clearing the old variables could be lost, without it they could
    // be partly updated.
    for (const char16_t* clear : {u"CLEAR=TRUE", u"CLEAR=FALSE"}) {
        SCOPED_TRACE(StrToUtf8(clear));
        EXPECT_EQ(Import({u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"ADJUST=FALSE", clear}),
                  "Error: Char is reserved: = [ ]|Variable=b=");
        EXPECT_EQ(Values(), before);
        EXPECT_EQ(Variables.FindVariable(u"Rate")->Caption(0), u"kept");
        // Here the import fails for want of a name column, a different failure with the same
        // promise.
        EXPECT_EQ(Import({u"FILE=in.txt", u"VALUE=COLUMN2", clear}), "Error: Reading file.|File=in.txt");
        EXPECT_EQ(Values(), before);
    }
    // Ignored errors leave the other lines to be taken.
    EXPECT_EQ(Import({u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2", u"ADJUST=FALSE", u"CLEAR=FALSE",
                      u"IGNOREERRORS=TRUE"}),
              "OK|Error: Char is reserved: = [ ]|Variable=b= / Records=2|Errors=1");
    // Rate is updated in place, Tax is untouched as clearing is off, and New is added; only the
    // failing line is missing.
    EXPECT_EQ(Values(), "Rate=5|Tax=2|New=6");
    EXPECT_EQ(Variables.FindVariable(u"Rate")->Caption(0), u"");
}

// The answers name the file within the file area however the request wrote it, never by its place
// on the server: a line past DataServiceMaxLineLength as well.
TEST_F(VariablesImportExportTest, AnswersNameTheFileWithinTheArea) {
    auto host = std::make_shared<test::TFakeHost>();
    host->Facts.DataServiceMaxLineLength = 8;
    const test::THostScope scope(host);
    fs::create_directories(Area / "sub");
    WriteArea("sub/in.txt", "a\t1\r\nlonger\t22\r\n");
    // Three spellings of the same file, with and without prefix and with either slash. The answer
    // must be identical for them.
    for (const char16_t* file : {u"FILE=sub/in.txt", u"FILE=<Files>/sub/in.txt", u"FILE={Files}\\sub\\in.txt"}) {
        EXPECT_EQ(Import({file, u"VARIABLE=COLUMN1", u"VALUE=COLUMN2"}),
                  "Error: Line too long.|File=sub/in.txt|Line=2|Length=9")
            << StrToUtf8(file);
        EXPECT_EQ(Values(), "");
    }
    EXPECT_EQ(Import({u"FILE=<Files>/sub/none.txt", u"VARIABLE=COLUMN1"}), "Error: File not found.|File=sub/none.txt");
}

TEST_F(VariablesImportExportTest, CodingsAndLineBreaks) {
    const struct {
        // A std::string because the UTF-16 cases contain zero bytes. Those give their length
        // explicitly, 18 and 8, as a plain literal would end at the first zero. Their literals are
        // also split after \0 where a digit follows, which would otherwise join the octal escape.
        std::string Bytes;
        const char16_t* Coding;  // nullptr: none given
        const char* Values;
    } cases[] = {
        {"Gr\xFC\xDF"
         "e\t\x80\r",
         nullptr, "Grüße=€"},
        {"Gr\xFC\xDF"
         "e\t\x80\r",
         u"CODING=AUTOMATIC", "Grüße=€"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e\t\xE2\x82\xAC",
         u"CODING=UTF8", "Grüße=€"},
        // A byte order mark wins over the coding given.
        {"\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
         "e\t1\rb\t2\nc\t3\r\n",
         u"CODING=ANSI", "Grüße=1|b=2|c=3"},
        {std::string("\xFF\xFEx\0\t\0"
                     "1\0\r\0\n\0y\0\t\0"
                     "2\0",
                     18),
         nullptr, "x=1|y=2"},
        {std::string("\xFE\xFF\0x\0\t\0"
                     "1",
                     8),
         u"CODING=UTF-8", "x=1"},
    };
    // Without a mark, bytes that are not valid UTF-8 are read as ANSI, where 80 is the euro sign.
    // A byte order mark decides over CODING, also for UTF-16 in either byte order. Carriage
    // return, line feed or both end a line, even mixed in one file, and the last line needs no
    // ending.
    for (const auto& c : cases) {
        WriteArea("in.txt", c.Bytes);
        TStringList input{u"FILE=in.txt", u"VARIABLE=COLUMN1", u"VALUE=COLUMN2"};
        if (c.Coding) input.push_back(c.Coding);
        // Only "OK" is compared, since the values below show whether the text was decoded
        // correctly.
        EXPECT_EQ(Import(input).substr(0, 2), "OK") << c.Values;
        EXPECT_EQ(Values(), c.Values);
    }
}

TEST_F(VariablesImportExportTest, ImportListStopsAtTheFirstFailingLine) {
    Add(u"Old", u"0");
    // Takes the importer by reference, so its settings last from one run to the next, while output
    // and statistic start empty each time.
    const auto run = [&](TVariablesImport& import, const TStringList& lines) {
        THttpCommandStrings output, statistic;
        import.ImportList(output, statistic, lines);
        return Join(output.Lines()) + " / " + Join(statistic.Lines());
    };
    // The setters count columns from 0, unlike the options: 0 here is COLUMN1.
    TVariablesImport import(Variables);
    import.SetName(0);
    import.SetValue(1);
    import.SetHeaders(1);
    import.SetAdjust(false);
    import.SetIgnoreErrors(true);
    // Ignoring errors is switched on and still has no effect on a list of lines. The good line
    // before the failure is not stored, and unlike with the command, the statistic is written on
    // failure too.
    EXPECT_EQ(run(import, {u"head", u"a\t1", u"b=\t2", u"c\t3"}),
              "Error: Char is reserved: = [ ]|Variable=b= / Records=0|Errors=0");
    EXPECT_EQ(Values(), "Old=0");
    // The empty line is passed over without counting as a record or an error. Old disappears
    // because clearing is still at its default.
    EXPECT_EQ(run(import, {u"head", u"a\t1", u"", u"c\t3"}), "OK / Records=2|Errors=0");
    EXPECT_EQ(Values(), "a=1|c=3");
    import.SetClear(false);
    // With clearing off, an empty list of lines is a success that changes nothing.
    EXPECT_EQ(run(import, {}), "OK / Records=0|Errors=0");
    EXPECT_EQ(Values(), "a=1|c=3");

    TVariablesImport nameless(Variables);
    nameless.SetClear(false);
    // No name column was set, so the first data line fails. The answer has no File line, as lines
    // passed directly come from no file.
    EXPECT_EQ(run(nameless, {u"x\t1"}), "Error: Reading file. / Records=0|Errors=0");
    EXPECT_EQ(Values(), "a=1|c=3");
}

}  // namespace
}  // namespace molvex

// The text files of a table: what "Export Table" writes, byte for byte, and what "Import Table"
// reads back from such files and from files written by hand.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Table/TableRuns.h"
#include "foundation/TextReader.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableTextFormat.h"
#include "model/tables/TableTextParts.h"
#include "security/User.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"
#include "support/StorageRecords.h"
#include "support/TempDir.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Answer;

// Opened in binary so that line ends and the byte order mark arrive unchanged. A file that cannot
// be opened gives an empty string, which then fails the comparison with the expected bytes.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sales keyed by Region (North, South, East, West) and Month, with the Doubles Amount and Price
// and the String Note; Daily keyed by Day with Amount.
class TableText : public ::testing::Test {
protected:
    // Runs after Db and Region have been initialised, although they are declared further down. The
    // directory has to exist before WriteFile puts the import files there.
    TableText() {
        fs::create_directories(Files());
        Create({u"Table=Sales", u"Dimension=Region,Month", u"Double=Amount,Price", u"String=Note"});
        Create({u"Table=Daily", u"Dimension=Day", u"Double=Amount"});
        Sales = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Sales"));
        Daily = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Daily"));
    }

    // Calls the run function directly, whereas Export and Import go through Db.Run with the
    // command's declaration. A failed creation is reported here, with its answer.
    void Create(TStringList input) {
        auto command = Db.Command(std::move(input));
        RunCreateTable(*Db.Database, *command);
        EXPECT_EQ(Answer(*command).substr(0, 2), "OK") << Answer(*command);
    }
    // The names given with File= are resolved in this directory, so File=sales.txt is read back
    // from Files()/sales.txt.
    fs::path Files() const { return Db.Dir / "Files"; }
    // Binary again, so a case controls its line ends exactly. An existing file of that name is
    // replaced, which lets the loops below reuse f.txt.
    void WriteFile(const char* name, const std::string& bytes) {
        std::ofstream out(Files() / name, std::ios::binary);
        out << bytes;
    }
    // Items stand in the order of the table's dimensions; each value is a pair of field index and
    // value, so {1, 2.5} is Price in Sales. Fields left out are not passed to the storage.
    void Set(TTable& table, std::vector<int32_t> items, TStorageDoubleArray doubles, TStorageStringArray strings = {}) {
        bool isNew = false;
        table.Storage().SetTableRecord(items, doubles, strings, false, isNew);
    }
    // The item must exist, as its number is read without a check.
    int32_t RegionItem(const char16_t* name) { return Region.Items().FindItem(name)->Number(); }
    // North and South in March 2024, the South record with a Price in scientific notation and an
    // empty Note.
    void FillSales() {
        // A Month item is numbered year times 100 plus month, so 202403 is 2024-03. The tab and
        // the line feed in the note would break a line of the file if they were written as they
        // are.
        Set(*Sales, {RegionItem(u"North"), 202403}, {{0, 100}, {1, 2.5}}, {{0, u"a\tb\nc"}});
        Set(*Sales, {RegionItem(u"South"), 202403}, {{0, -3.25}, {1, 1.5e20}});
    }
    // Running through the declaration puts the values through the command layer first, which is
    // what the expected answers with upper-cased values rely on.
    std::string Export(TStringList input) {
        auto command = Db.Command(std::move(input));
        Db.Run(&ExportTableDeclaration, *command);
        return Answer(*command);
    }
    std::string Import(TStringList input) {
        auto command = Db.Command(std::move(input));
        Db.Run(&ImportTableDeclaration, *command);
        return Answer(*command);
    }
    // Gives the records as one text: items joined by a colon, then the Doubles and Strings divided
    // by slashes, and records divided by a bar. North:2024-03=1/0/ is Amount 1, Price 0 and an
    // empty Note.
    std::string Records(TTable& table) { return test::StorageRecords(table.Storage(), Db.Dimensions()); }

    // Db must be declared before Region, whose initialiser calls it.
    test::TModelDatabase Db{"TableText"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East,West");
    TTable* Sales = nullptr;
    TTable* Daily = nullptr;
};

TEST_F(TableText, ExportWritesBomHeaderBracketedItemsAndEscapedTexts) {
    FillSales();
    EXPECT_EQ(Export({u"Table=Sales", u"File=sales.txt"}), "OK|Records=2");
    // The empty Note of South still gets its separator, so that line ends in a tab before the CR
    // LF. The tab and the line feed in North's note come out as &#9; and &#10;, which keeps the
    // record on one line with five columns.
    EXPECT_EQ(ReadBytes(Files() / "sales.txt"),
              "\xEF\xBB\xBF"
              "Region\tMonth\tAmount\tPrice\tNote\r\n"
              "[North]\t[2024-03]\t100\t2.5\ta&#9;b&#10;c\r\n"
              "[South]\t[2024-03]\t-3.25\t1.5E20\t\r\n");
}

// The options change the layout; records are counted from 1 after the filters and Nulls. Values
// come upper-cased where the command layer upper-cases them.
TEST_F(TableText, ExportOptionsShapeTheLines) {
    FillSales();
    // No Double is passed, so Amount is exported as 0 and counts as null for Nulls=False. In the
    // note CR LF becomes one &#10; while the lone CR becomes &#13;.
    Set(*Sales, {RegionItem(u"East"), 202403}, {}, {{0, u"x\r\ny\rz"}});
    Set(*Sales, {RegionItem(u"West"), 202404}, {{0, 7}});
    struct TCase {
        TStringList Input;
        std::string Answer;
        std::string File;
    };
    // With Nulls=False on Amount, East drops out and North, South, West remain, so StartRecord=2
    // with two records gives South and West. Without it, StartRecord=3 gives East and West. The GR
    // filter at 50 keeps North's 100 and drops West's 7. Fields come in the order of the request,
    // Note before Amount in the first case. Quoted puts quotes around header and items but leaves
    // the number bare, so 1,5E20 has none.
    const TCase cases[] = {
        {{u"Field=Note,Amount", u"Header=False", u"Brackets=False", u"FieldSeparator=SEMICOLON"},
         "OK|Records=4",
         "North;2024-03;a&#9;b&#10;c;100\r\nSouth;2024-03;;-3.25\r\nEast;2024-03;x&#10;y&#13;z;0\r\n"
         "West;2024-04;;7\r\n"},
        // Nulls=False judges only the exported fields: East's Note does not keep it.
        {{u"Field=Amount", u"Nulls=False", u"Header=False", u"StartRecord=2", u"MaxRecords=2"},
         "OK|Records=2",
         "[South]\t[2024-03]\t-3.25\r\n[West]\t[2024-04]\t7\r\n"},
        {{u"Field=Amount", u"Header=False", u"StartRecord=3", u"MaxRecords=2"},
         "OK|Records=2",
         "[East]\t[2024-03]\t0\r\n[West]\t[2024-04]\t7\r\n"},
        {{u"Field=Price", u"Filter=[Region].[South]", u"Quoted=True", u"DecimalSeparator=COMMA"},
         "OK|Records=1",
         "\"Region\"\t\"Month\"\t\"Price\"\r\n\"[South]\"\t\"[2024-03]\"\t1,5E20\r\n"},
        {{u"Header=False", u"FilterField=[Amount].[GR].[50]", u"Field=Amount"},
         "OK|Records=1",
         "[North]\t[2024-03]\t100\r\n"},
        {{u"Field=Amount,Nope"}, "Error: Field not found.|Field=Nope", ""},
        {{u"Field=Amount", u"Field=amount"}, "Error: Field already exists.|Field=amount", ""},
        {{u"FieldSeparator=PIPE"}, "Error: Invalid separator.|FieldSeparator=PIPE", ""},
        {{u"File=../out.txt"}, "", ""},
    };
    for (const TCase& c : cases) {
        // Removes the output of the case before, or the checks for a missing file would find that
        // one.
        fs::remove(Files() / "out.txt");
        TStringList input{u"Table=Sales"};
        bool file = false;
        // A case that names its own file is the one that points outside the directory. The others
        // get out.txt added after the loop.
        for (const TString& line : c.Input) {
            input.push_back(line);
            file = file || line.starts_with(u"File=");
        }
        if (!file) input.push_back(u"File=out.txt");
        const std::string answer = Export(input);
        if (file) {
            EXPECT_TRUE(answer.starts_with("Error:")) << answer;
            EXPECT_FALSE(fs::exists(Db.Dir / "out.txt"));
            continue;
        }
        EXPECT_EQ(answer, c.Answer) << StrToUtf8(c.Input[0]);
        // An empty expected text marks a refused request, which must not leave even an empty file
        // behind.
        if (c.File.empty()) {
            EXPECT_FALSE(fs::exists(Files() / "out.txt")) << answer;
            continue;
        }
        std::string bytes = ReadBytes(Files() / "out.txt");
        // The mark is compared in the test above; dropping it here keeps the expected texts
        // readable.
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes = bytes.substr(3);
        EXPECT_EQ(bytes, c.File) << StrToUtf8(c.Input[0]);
    }
}

TEST_F(TableText, ExportWritesDayItemsInTheDayFormat) {
    // A Day item is numbered from year, month and day: 20241231 is 2024-12-31.
    Set(*Daily, {20241231}, {{0, 5}});
    EXPECT_EQ(Export({u"Table=Daily", u"File=daily.txt", u"DayFormat=DD.MM.YYYY", u"Header=False"}), "OK|Records=1");
    // The byte order mark is written even when the header is turned off, and the formatted date
    // still stands in brackets.
    EXPECT_EQ(ReadBytes(Files() / "daily.txt"), "\xEF\xBB\xBF[31.12.2024]\t5\r\n");
}

// More records than one block of the export holds: every line in key order, StartRecord and
// MaxRecords counted across the blocks.
TEST_F(TableText, ExportOfManyRecordsKeepsTheirOrder) {
    TString names;
    // The names run from C100000 to C169999. They have equal length, so sorting by name and
    // sorting by number give the same order.
    for (int32_t i = 0; i < 70000; ++i) names += (i > 0 ? u"," : u"") + Utf8ToStr("C" + std::to_string(100000 + i));
    TDimension& code = Db.AddDimension(u"Code", names);
    Create({u"Table=Codes", u"Dimension=Code", u"Double=Amount"});
    TTable& codes = *static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Codes"));
    const auto& items = code.Items().List();
    // Makes sure that no name was lost or merged before the items are used by index.
    ASSERT_EQ(items.size(), 70000u);
    // The half prints exactly as ".5", so the expected line can be put together from the integer i
    // without formatting a Double.
    for (int32_t i = 0; i < 70000; ++i) Set(codes, {items[static_cast<size_t>(i)]->Number()}, {{0, i + 0.5}});
    EXPECT_EQ(Export({u"Table=Codes", u"File=many.txt", u"StartRecord=3", u"MaxRecords=68000", u"Brackets=False"}),
              "OK|Records=68000");
    // The mark is a literal of its own for a reason: written in one literal, the C of Code is a
    // hexadecimal digit and would be read as part of the escape \xBF.
    std::string expected =
        "\xEF\xBB\xBF"
        "Code\tAmount\r\n";
    // StartRecord counts from 1, so record 3 has index 2, and 68000 records end with index 68001.
    for (int32_t i = 2; i < 68002; ++i)
        expected += "C" + std::to_string(100000 + i) + "\t" + std::to_string(i) + ".5\r\n";
    const std::string bytes = ReadBytes(Files() / "many.txt");
    // The offset of the first difference, or the shorter length if one text begins with the other.
    const size_t differs =
        std::mismatch(bytes.begin(), bytes.end(), expected.begin(), expected.end()).first - bytes.begin();
    // On failure this shows 100 bytes starting at most 40 before the difference, not the whole
    // file.
    EXPECT_EQ(differs, expected.size()) << bytes.substr(differs > 40 ? differs - 40 : 0, 100);
    // Needed besides the check above: a file with extra bytes after the expected text would also
    // have its first difference at expected.size().
    EXPECT_EQ(bytes.size(), expected.size());
}

// An exported file imports back into the same records after the table was cleared.
TEST_F(TableText, ImportReadsTheExportBack) {
    // Taken before the export, as the table is cleared in between and the import has to restore
    // this exact text.
    FillSales();
    const std::string before = Records(*Sales);
    ASSERT_EQ(Export({u"Table=Sales", u"File=sales.txt"}), "OK|Records=2");
    // With the storage empty both records have to be made again, which the answer shows as New=2.
    Sales->Storage().Clear();
    // Headers=1 passes over the header line, and columns are counted from 1. The brackets around
    // the items and the escaped characters in the note have to be undone on reading.
    const std::string answer =
        Import({u"Table=Sales", u"File=sales.txt", u"Headers=1", u"Dimension=[Region].[Column1],[Month].[Column2]",
                u"Field=[Amount].[Column3],[Price].[Column4]", u"Field=[Note].[Column5]"});
    EXPECT_TRUE(
        answer.starts_with("OK|sales.txt: New=2|sales.txt: Records=2|sales.txt: Errors=0|sales.txt: DoubleSum="))
        << answer;
    EXPECT_EQ(Records(*Sales), before);
    // Looks for the real tab and line feed. Comparing the records before and after would prove
    // little if the text they are compared by had lost these characters.
    EXPECT_NE(before.find("a\tb\nc"), std::string::npos) << before;
}

// One file per case, imported into an empty Sales with Region and Month from columns 1 and 2 and
// Amount from column 3; the answer (statistic lines without DoubleSum) and the records after.
TEST_F(TableText, ImportLines) {
    // Both files serve the item list options. In replace.txt the first line has only an equals
    // sign and the last only a semicolon: by default South becomes East and North stays, while
    // with Semicolon North becomes West and South stays.
    WriteFile("north.txt", "North\n");
    WriteFile("replace.txt", "South=East\nno separator\nNorth;West\n");
    // Input holds the options added to the usual ones, and Records is compared for Sales only.
    // Some values worth tracing: Round=0 turns 2.5 into 2 and 3.5 into 4, halves going to the even
    // number; "5-" is read as -5 and an empty number as 0. In the Add case the lines with 1, 2 and
    // 4 match North and South is passed over, so the sum is 7 from three records and one new key.
    struct TCase {
        std::string File;
        TStringList Input;
        std::string Answer;
        std::string Records;
    } cases[] = {
        // Line 2 is blank and still counts towards MaxRecords; line 4 is not read.
        {"head\n\nNorth\t2024-03\t1\nSouth\t2024-03\t2\n",
         {u"Headers=1", u"MaxRecords=2"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=0",
         "North:2024-03=1/0/"},
        {"North\t2024-03\t2.5\nSouth\t2024-03\t3.5\nEast\t2024-03\t5-\nWest\t2024-03\t\n",
         {u"Round=0"},
         "OK|f.txt: New=4|f.txt: Records=4|f.txt: Errors=0",
         "North:2024-03=2/0/|South:2024-03=4/0/|East:2024-03=-5/0/|West:2024-03=0/0/"},
        {"North\t2024-03\t1,000\n",
         {},
         "Error: Invalid number.|File=f.txt|Number=1,000|Line=1||North->2024-03->1,000",
         ""},
        {"North\t2024-03\t1,000\n",
         {u"ThousandSeparator=COMMA"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=0",
         "North:2024-03=1000/0/"},
        {"Nord\t2024-03\t1\nSouth\t2024-03\t2\nSud\t2024-03\t3\n[Ost]\t2024-03\t4\n",
         {u"IgnoreErrors=TRUE"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=3",
         "South:2024-03=2/0/"},
        {"Nord\t2024-03\t1\n",
         {},
         "Error: Item not found.|File=f.txt|Dimension=Region|Item=Nord|Line=1||Nord->2024-03->1",
         ""},
        // Contains items match ignoring case and blanks; a bracketed text names its item.
        {"NORTH\t2024-03\t1\n North \t2024-03\t2\nSouth\t2024-03\t3\n[north]\t2024-03\t4\n",
         {u"ContainsItem=[Region].[north]", u"Add=TRUE"},
         "OK|f.txt: New=1|f.txt: Records=3|f.txt: Errors=0",
         "North:2024-03=7/0/"},
        {"North\t2024-03\t1\nSouth\t2024-03\t2\n",
         {u"SkipItemFile=[Region].[north.txt]", u"ReplaceItem=[Region].[South].[East]"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=0",
         "East:2024-03=2/0/"},
        {"North\t2024-03\t1\n",
         {u"ContainsItemFile=[Region].[nope.txt]"},
         "Error: Replace file not found.|File=nope.txt",
         ""},
        // A replace file maps Old=New by default; lines without the separator are passed over, and
        // a named separator reads the same file differently.
        {"North\t2024-03\t1\nSouth\t2024-03\t2\n",
         {u"ReplaceItemFile=[Region].[replace.txt]"},
         "OK|f.txt: New=2|f.txt: Records=2|f.txt: Errors=0",
         "North:2024-03=1/0/|East:2024-03=2/0/"},
        {"North\t2024-03\t1\nSouth\t2024-03\t2\n",
         {u"ReplaceItemFile=[Region].[replace.txt].[Semicolon].[Utf8]"},
         "OK|f.txt: New=2|f.txt: Records=2|f.txt: Errors=0",
         "South:2024-03=2/0/|West:2024-03=1/0/"},
        {"North\t2024-03\t1\n",
         {u"ReplaceItemFile=[Region].[nope.txt]"},
         "Error: Replace file not found.|File=nope.txt",
         ""},
        {"North\t2024-03\t1\n", {u"ReplaceItemFile=[Region]"}, "Error: Invalid replace file.", ""},
        {"North\t2024-03\t1\n", {u"ContainsItem=[Region].[a].[b]"}, "Error: Invalid contains.", ""},
        {"North\t2024-03\t1\n", {u"SkipItem=[Product].[a]"}, "Error: Invalid dimension.|Dimension=Product", ""},
        {"Skip me\t2024-03\t1\nNorth\t2024-03\t1\n",
         {u"Skip=ME"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=0",
         "North:2024-03=1/0/"},
        {"North\t2024-03\t1\n",
         {u"Dimension=[Region].[Column2]"},
         "Error: Dimension double.|File=f.txt|Dimension=Region",
         ""},
        {"North\t2024-03\t1\n", {u"Field=[Nope].[Column4]"}, "Error: Field not in table.|File=f.txt|Field=Nope", ""},
        {"North\t2024-03\t1\n", {u"Field=[Price].[Column9x]"}, "Error: Invalid column.|Column=Column9x", ""},
        {"North\t2024-03\t1\n", {u"Round=9"}, "Error: Invalid round.|Round=9", ""},
        // Quoted fields keep their separators; a missing item text takes EmptyItem.
        {"\"No,rth\",2024-03,\"1\"\n",
         {u"FieldSeparator=COMMA", u"Quoted=TRUE"},
         "Error: Item not found.|File=f.txt|Dimension=Region|Item=No,rth|Line=1||\"No,rth\",2024-03,\"1\"",
         ""},
        {",2024-03,2\n",
         {u"FieldSeparator=COMMA", u"EmptyItem=West"},
         "OK|f.txt: New=1|f.txt: Records=1|f.txt: Errors=0",
         "West:2024-03=2/0/"},
        {",2024-03,2\n", {u"FieldSeparator=COMMA"}, "Error: Empty Item.|File=f.txt|Line=1||,2024-03,2", ""},
        // A serial dimension column pads to nine digits; CreateItems makes the items.
        {"a\t2024-03\t1\nb\t2024-03\t2\n",
         {u"Table=Serials", u"CreateItems=TRUE"},
         "OK|f.txt: New=2|f.txt: Records=2|f.txt: Errors=0",
         ""},
    };
    // Product is added without naming items, so the serial numbers need CreateItems. It also
    // serves the SkipItem case, as a dimension that exists but is not one of Sales.
    Db.AddDimension(u"Product");
    Create({u"Table=Serials", u"Dimension=Product,Month", u"Double=Amount"});
    for (const TCase& c : cases) {
        // Each case starts from an empty Sales, so New counts just the keys of its own file.
        Sales->Storage().Clear();
        WriteFile("f.txt", c.File);
        TStringList input{u"File=f.txt"};
        bool serials = false;
        // Table=Serials is used as a mark: it selects another set of columns, since the table has
        // Product where Sales has Region.
        for (const TString& line : c.Input) serials = serials || line == u"Table=Serials";
        if (serials)
            input.insert(input.end(), {u"Table=Serials", u"Dimension=[Product].[SerialNumber],[Month].[Column2]",
                                       u"Field=[Amount].[Column3]"});
        else
            input.insert(input.end(), {u"Table=Sales", u"Dimension=[Region].[Column1]", u"Dimension=[Month].[Column2]",
                                       u"Field=[Amount].[Column3]"});
        // The options of the case come after the usual lines and add to them. That is how a second
        // Region column leads to "Dimension double". The mark is left out because the table has
        // been named already.
        for (const TString& line : c.Input)
            if (line != u"Table=Serials") input.push_back(line);
        std::string answer = Import(input);
        // Cuts off the DoubleSum of a successful answer. An error has no such line and is compared
        // whole.
        const size_t sum = answer.find("|f.txt: DoubleSum=");
        if (sum != std::string::npos) answer = answer.substr(0, sum);
        EXPECT_EQ(answer, c.Answer) << c.File;
        if (!serials) {
            EXPECT_EQ(Records(*Sales), c.Records) << c.File;
        }
    }
    TTable* serials = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Serials"));
    // The item is the serial number of the line padded to nine digits; the texts a and b of the
    // first column are not used.
    EXPECT_EQ(Records(*serials), "000000001:2024-03=1|000000002:2024-03=2");
}

TEST_F(TableText, ImportReadsDaysInTheDayFormatAndChecksTheFile) {
    WriteFile("daily.txt", "31.12.2024\t5\n");
    // Shared by the requests below, which differ in file and format. Each one starts from a fresh
    // copy.
    const TStringList columns{u"Table=Daily", u"Dimension=[Day].[Column1]", u"Field=[Amount].[Column2]"};
    TStringList input = columns;
    input.insert(input.end(), {u"File=daily.txt", u"DayFormat=DD.MM.YYYY"});
    // The Import in the message runs only if the expectation fails, so in a passing test the file
    // is imported once.
    EXPECT_TRUE(Import(input).starts_with("OK|daily.txt: New=1")) << Import(input);
    EXPECT_EQ(Records(*Daily), "2024-12-31=5");
    WriteFile("bad.txt", "2024-12-31\t5\n");
    input = columns;
    input.insert(input.end(), {u"File=bad.txt", u"DayFormat=DD.MM.YYYY"});
    // The text is a valid date and even the item's own name, but once DayFormat is given it has to
    // match that format.
    EXPECT_EQ(Import(input), "Error: Invalid date.|File=bad.txt|Date=2024-12-31|Line=1");

    input = columns;
    input.push_back(u"File=../daily.txt");
    // Only the start of the error is compared for a path that leaves the file directory.
    EXPECT_TRUE(Import(input).starts_with("Error: ")) << Import(input);
    input = columns;
    // A pattern that matches nothing is an error and not an import of zero files; the answer
    // repeats the pattern.
    input.push_back(u"File=none*.txt");
    EXPECT_EQ(Import(input), "Error: File not found.|File=none*.txt");
    // The request has no column for Day. A record needs an item for each dimension of its table,
    // so this is refused.
    input = {u"Table=Daily", u"Field=[Amount].[Column2]", u"File=daily.txt"};
    EXPECT_EQ(Import(input), "Error: Dimension is missing.|File=daily.txt|Dimension=Day");
}

// Second items are read in SecondFormat (TimeFormat is its older name); without it the text is
// the item's own name.
TEST_F(TableText, ImportReadsSecondsInTheSecondFormat) {
    Create({u"Table=Clock", u"Dimension=Second", u"Double=Amount"});
    TTable& clock = *static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Clock"));
    // The hour 7 has one digit although the format says HH. It is accepted and becomes the item
    // 07:05:09.
    WriteFile("clock.txt", "7.05.09\t5\n23.59.59\t6\n");
    WriteFile("plain.txt", "00:00:01\t7\n");
    // Cuts the answer before DoubleSum. If that text is absent, find gives npos and substr keeps
    // the whole answer, so errors are compared in full.
    const auto import = [&](const char16_t* file, const char16_t* format) {
        TStringList input{u"Table=Clock", u"Dimension=[Second].[Column1]", u"Field=[Amount].[Column2]",
                          TString(u"File=") + file};
        if (format) input.push_back(format);
        const std::string answer = Import(input);
        return answer.substr(0, answer.find("|" + StrToUtf8(file) + ": DoubleSum="));
    };
    EXPECT_EQ(import(u"clock.txt", u"SecondFormat=HH.NN.SS"),
              "OK|clock.txt: New=2|clock.txt: Records=2|clock.txt: Errors=0");
    // No format is passed, so 00:00:01 is taken as the name of the item.
    EXPECT_EQ(import(u"plain.txt", nullptr), "OK|plain.txt: New=1|plain.txt: Records=1|plain.txt: Errors=0");
    // The table was not cleared between the two imports, so it holds the records of both, in the
    // order of time and not of import.
    EXPECT_EQ(Records(clock), "00:00:01=7|07:05:09=5|23:59:59=6");
    // Without this the two keys would already exist and the next answer could not say New=2.
    clock.Storage().Clear();
    // Also shows that the letters of the format may be in lower case.
    EXPECT_EQ(import(u"clock.txt", u"TimeFormat=hh.nn.ss"),
              "OK|clock.txt: New=2|clock.txt: Records=2|clock.txt: Errors=0");
    EXPECT_EQ(Records(clock), "07:05:09=5|23:59:59=6");
    // The counterpart of the import without a format: the item's own name is refused once a format
    // with other separators is given.
    EXPECT_EQ(import(u"plain.txt", u"SecondFormat=HH.NN.SS"),
              "Error: Invalid time.|File=plain.txt|Time=00:00:01|Line=1");
}

// A Uid column makes a new id for every line: a braced GUID as a dimension's item (created only
// with CreateItems), 32 hexadecimal digits in a String field, and those digits with A to F turned
// into 0 to 5 as a number.
TEST_F(TableText, ImportUidColumnsMakeANewIdEachLine) {
    TDimension& ticket = Db.AddDimension(u"Ticket");
    Create({u"Table=Tickets", u"Dimension=Ticket", u"Double=Amount", u"String=Note"});
    TTable& tickets = *static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Tickets"));
    // The texts of the lines do not matter, as all columns of the request are Uid. Two lines are
    // needed to compare two ids.
    WriteFile("tickets.txt", "a\nb\n");
    const TStringList columns{u"Table=Tickets", u"File=tickets.txt", u"Dimension=[Ticket].[Uid]",
                              u"Field=[Amount].[Uid],[Note].[Uid]"};
    // Without CreateItems the new GUID names no item, so the first line fails. Its value changes
    // with each run, so only the text before and after it is compared.
    const std::string refused = Import(columns);
    EXPECT_TRUE(refused.starts_with("Error: Item not found.|File=tickets.txt|Dimension=Ticket|Item={")) << refused;
    EXPECT_TRUE(refused.ends_with("}|Line=1||a")) << refused;
    EXPECT_EQ(Records(tickets), "");

    TStringList input = columns;
    input.push_back(u"CreateItems=TRUE");
    const std::string answer = Import(input);
    EXPECT_TRUE(answer.starts_with("OK|tickets.txt: New=2|tickets.txt: Records=2|tickets.txt: Errors=0")) << answer;
    const std::string records = Records(tickets);
    // Group 1 is the Amount and group 2 the Note. The number may come in scientific notation,
    // hence the point, the E and the plus sign among its characters.
    static const std::regex record(
        R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}=([0-9.E+]+)/([0-9A-F]{32}))");
    std::vector<std::string> items;
    std::vector<std::string> notes;
    for (auto it = std::sregex_iterator(records.begin(), records.end(), record); it != std::sregex_iterator(); ++it) {
        // 38 characters are the braced GUID: 32 digits, four hyphens and two braces.
        items.push_back(it->str().substr(0, 38));
        notes.push_back((*it)[2]);
        // At most 32 decimal digits, and leading zeros are digits too.
        const double number = std::stod((*it)[1]);
        // Comparing with floor shows that the value is a whole number.
        EXPECT_TRUE(number > 0 && number < 1e32 && number == std::floor(number)) << records;
    }
    // Must stop the test on failure, as the lines below read index 0 and 1.
    ASSERT_EQ(items.size(), 2u) << records;
    EXPECT_NE(items[0], items[1]);
    EXPECT_NE(notes[0], notes[1]);
    // The records alone do not show that the items can be found by name, so each GUID is looked up
    // in the dimension as well.
    for (const std::string& name : items) EXPECT_NE(ticket.Items().FindItem(Utf8ToStr(name)), nullptr) << name;
}

// Every file a wildcard matches is imported with its own statistic lines; CLEAR acts once.
TEST_F(TableText, ImportTakesEveryMatchingFileAndClearsOnce) {
    // This record must be gone at the end, which shows that CLEAR acted. If it acted again for the
    // second file, North from part1.txt would be missing too.
    Set(*Sales, {RegionItem(u"West"), 202404}, {{0, 9}});
    WriteFile("part1.txt", "North\t2024-03\t1\n");
    WriteFile("part2.txt", "South\t2024-03\t2\n");
    const std::string answer = Import({u"Table=Sales", u"File=part?.txt", u"Clear=TRUE",
                                       u"Dimension=[Region].[Column1],[Month].[Column2]", u"Field=[Amount].[Column3]"});
    EXPECT_TRUE(
        answer.starts_with("OK|part1.txt: New=1|part1.txt: Records=1|part1.txt: Errors=0|part1.txt: DoubleSum="))
        << answer;
    // Searched and not compared at the start, because the DoubleSum of the first file stands in
    // between.
    EXPECT_NE(answer.find("|part2.txt: New=1|part2.txt: Records=1|"), std::string::npos) << answer;
    EXPECT_EQ(Records(*Sales), "North:2024-03=1/0/|South:2024-03=2/0/");
}

// A file long enough to be read in blocks and settled on the pool, with an unknown item (line
// 5000), a bad number (9001), a blank line (15000) and a bracketed unknown item (17000), its 12
// keys (Region and Month cycle together) added up: every
// answer and record must be those of the line-by-line import, which a Contains text (every line
// holds "2024") forces.
TEST_F(TableText, ImportOfALargeFileAnswersAsLineByLine) {
    const char* regions[] = {"North", "South", "East", "West"};
    std::string file = "Region\tMonth\tAmount\n";
    for (int line = 1; line <= 20000; ++line) {
        const std::string month = "2024-" + std::string(line % 12 < 9 ? "0" : "") + std::to_string(line % 12 + 1);
        // The region repeats after 4 lines and the month after 12. As 4 divides 12, a month goes
        // with one region, which gives 12 keys and not 48.
        const std::string region = line == 5000 ? "Nord" : line == 17000 ? "[Ost]" : regions[line % 4];
        const std::string amount = line == 9001 ? "x1" : std::to_string(line);
        // The blank line holds a single space, so it is blank without being empty.
        file += line == 15000 ? " \n" : region + "\t" + month + "\t" + amount + "\n";
    }
    WriteFile("large.txt", file);
    // Imports into an empty Sales and joins answer and records with "#", so one comparison of two
    // strings covers both ways of reading.
    const auto import = [&](TStringList options, bool lineByLine) {
        Sales->Storage().Clear();
        TStringList input = {u"Table=Sales",
                             u"File=large.txt",
                             u"Headers=1",
                             u"Add=TRUE",
                             u"Dimension=[Region].[Column1],[Month].[Column2]",
                             u"Field=[Amount].[Column3]"};
        input.insert(input.end(), options.begin(), options.end());
        if (lineByLine) input.push_back(u"Contains=2024");
        const std::string answer = Import(std::move(input));
        return answer + "#" + Records(*Sales);
    };
    // 20000 lines less three errors and one blank leave 19996 records. The numbers 1 to 20000 add
    // up to 200010000; without 5000, 9001, 15000 and 17000 that is 199963999. MaxRecords=12000
    // takes in two of the errors and leaves 11998, while 4999 ends just before the first. With
    // CreateItems, Nord and Ost add two keys and two records, and only the bad number fails.
    const struct {
        TStringList Options;
        std::string Answer;
    } cases[] = {
        {{u"IgnoreErrors=TRUE"},
         "OK|large.txt: New=12|large.txt: Records=19996|large.txt: Errors=3|"
         "large.txt: DoubleSum=199963999#"},
        // Line numbers count the header.
        {{}, "Error: Item not found.|File=large.txt|Dimension=Region|Item=Nord|Line=5001||Nord->2024-09->5000#"},
        {{u"IgnoreErrors=TRUE", u"MaxRecords=12000"},
         "OK|large.txt: New=12|large.txt: Records=11998|large.txt: Errors=2|large.txt: DoubleSum="},
        {{u"MaxRecords=4999"}, "OK|large.txt: New=12|large.txt: Records=4999|large.txt: Errors=0|"},
        // A created item is found by the lines after it.
        {{u"CreateItems=TRUE", u"IgnoreErrors=TRUE"},
         "OK|large.txt: New=14|large.txt: Records=19998|"
         "large.txt: Errors=1|"},
    };
    // The case with CreateItems has to stay last: the items it makes remain in Region, and the
    // cases before it expect Nord to be unknown. Its own line-by-line run already finds both
    // items, and New is still 14 because the records were cleared.
    for (const auto& c : cases) {
        const std::string blocks = import(c.Options, false);
        // The expected text is only the start of the answer. The rest is covered by the comparison
        // with the line-by-line import.
        EXPECT_TRUE(blocks.starts_with(c.Answer)) << blocks.substr(0, 300);
        EXPECT_EQ(blocks, import(c.Options, true));
    }
    EXPECT_EQ(Region.Items().FindItem(u"Nord")->Name(), u"Nord");
}

// A user restricted to North fails a South line as Set Record would, and creates no item in a
// dimension the user may not write.
TEST_F(TableText, ImportChecksTheCallersItemsAndDimensions) {
    TUser& ann = Db.AddUser(u"Ann");
    THttpCommandStrings output;
    // Gives Ann the item North of Region and none of the others.
    ASSERT_TRUE(Region.Items().SetItemUserPermission({.Items = {u"North"}}, output, {&ann}));
    // Read on both dimensions is enough to import records but not to make items, which the last
    // request below depends on. The 2 counts the dimensions changed.
    ASSERT_EQ(Db.Dimensions().SetDimensionUserPermission(
                  {.Permission = u"READ", .Dimensions = {u"Region,Month"}, .Accounts = {u"Ann"}}, output),
              2);
    ASSERT_EQ(output.Count(), 0u);
    // Ann also needs the write right on the table itself, or the import would not get as far as
    // its lines.
    auto write = Db.Command({u"Table=Sales", u"User=Ann", u"Permission=WRITE"});
    RunSetTableUserPermission(*Db.Database, *write);
    ASSERT_TRUE(Answer(*write).starts_with("OK")) << Answer(*write);
    const TStringList columns{u"Table=Sales", u"File=f.txt", u"Dimension=[Region].[Column1],[Month].[Column2]",
                              u"Field=[Amount].[Column3]"};
    const auto import = [&](const std::string& file, TStringList extra) {
        WriteFile("f.txt", file);
        TStringList input = columns;
        input.insert(input.end(), extra.begin(), extra.end());
        // The command is run as Ann, unlike in the Import helper, which names no user.
        auto command = Db.Command(std::move(input), {}, &ann);
        Db.Run(&ImportTableDeclaration, *command);
        std::string answer = Answer(*command);
        return answer.substr(0, answer.find("|f.txt: DoubleSum="));
    };
    // Errors are not ignored, so the third line ends the import while the two before it stay. Both
    // have the same key and Add is not given, so the second replaces the first and the record
    // holds 2, not 3.
    EXPECT_EQ(import("North\t2024-03\t1\nNorth\t2024-03\t2\nSouth\t2024-03\t3\n", {}),
              "Error: No permission.|Item=South|File=f.txt|Line=3||South->2024-03->3");
    EXPECT_EQ(Records(*Sales), "North:2024-03=2/0/");
    // Nord is unknown and CreateItems asks for it, but Ann has only Read on Region.
    EXPECT_EQ(import("Nord\t2024-03\t1\n", {u"CreateItems=TRUE"}),
              "Error: No write permission to create item.|File=f.txt|Dimension=Region|Item=Nord|Line=1||"
              "Nord->2024-03->1");
    EXPECT_EQ(Region.Items().FindItem(u"Nord"), nullptr);
}

// A line past DataServiceMaxLineLength ends the import, errors ignored or not, with its number and
// whole length, whether the file is read in parts on the pool or line by line (which a Contains text
// forces); the lines before it stay imported. A line that fails shows in the answer by its first
// 1000 characters.
TEST_F(TableText, ImportEndsAtALineTooLong) {
    // IgnoreErrors is on for all requests unless extra turns it off, so a refusal here shows that
    // the error cannot be ignored. As before, "#" divides the answer from the records.
    const auto import = [&](const char* file, TStringList extra) {
        Sales->Storage().Clear();
        TStringList input{u"Table=Sales", u"File=" + Utf8ToStr(file), u"Dimension=[Region].[Column1],[Month].[Column2]",
                          u"Field=[Amount].[Column3]", u"IgnoreErrors=TRUE"};
        input.insert(input.end(), extra.begin(), extra.end());
        std::string answer = Import(std::move(input));
        return answer.substr(0, answer.find("|" + std::string(file) + ": DoubleSum=")) + "#" + Records(*Sales);
    };
    // 14 characters for region, month and two tabs, then 20 MiB of digits.
    const std::string longLine = "South\t2024-03\t" + std::string(20 * 1024 * 1024, '7');
    WriteFile("long.txt", "North\t2024-03\t1\n" + longLine + "\nEast\t2024-03\t3\n");
    // Length is the whole size of the line and not the point where reading gave up. North before
    // it is kept, and East after it is not imported.
    const std::string refused =
        "Error: Line too long.|File=long.txt|Line=2|Length=" + std::to_string(longLine.size()) + "#North:2024-03=1/0/";
    EXPECT_EQ(import("long.txt", {}), refused);
    EXPECT_EQ(import("long.txt", {u"Contains=2024"}), refused);

    // Short enough to be read, but its number is invalid, so this case shows how a failing line is
    // cut in the answer.
    const std::string wide = "North\t2024-03\t" + std::string(3000, 'x');
    WriteFile("wide.txt", wide + "\n");
    // This value comes after the TRUE set by the lambda and is the one that counts. The number is
    // repeated with all its 3000 characters, whereas the line is cut to 1000: 14 for region, month
    // and tabs, then 986 of the x. The cut counts a tab as one character, although it is shown as
    // "->".
    EXPECT_EQ(import("wide.txt", {u"IgnoreErrors=FALSE"}),
              "Error: Invalid number.|File=wide.txt|Number=" + std::string(3000, 'x') + "|Line=1||North->2024-03->" +
                  std::string(1000 - 14, 'x') + "#");

    // The server's bound holds, headers and all: a line of its length is read, a longer one is not.
    auto host = std::make_shared<test::TFakeHost>();
    // A small bound keeps the files short and the lengths easy to count.
    host->Facts.DataServiceMaxLineLength = 16;
    // Puts the host in place for the rest of this test, until the scope object is destroyed.
    const test::THostScope scope(host);
    // The lines have 15, 16, 17 and 14 characters. The second meets the bound of 16 exactly and is
    // read; the third is one over and ends the import.
    WriteFile("short.txt", "North\t2024-03\t1\nSouth\t2024-03\t22\nEast\t2024-03\t4444\nWest\t2024-03\t5\n");
    const std::string bounded =
        "Error: Line too long.|File=short.txt|Line=3|Length=17#North:2024-03=1/0/|South:2024-03=22/0/";
    EXPECT_EQ(import("short.txt", {}), bounded);
    EXPECT_EQ(import("short.txt", {u"Contains=2024"}), bounded);
    // Here the third line is a header that would not be imported, and it is refused all the same.
    EXPECT_EQ(import("short.txt", {u"Headers=3"}), "Error: Line too long.|File=short.txt|Line=3|Length=17#");

    // The files of the item lists are read under the same bound, and named within the file area
    // however the request wrote them.
    WriteFile("long-list.txt", "North\nSouth, far down south\n");
    // In both list files the second line has 21 characters and the first fits, so the answers can
    // share line number and length.
    WriteFile("long-replace.txt", "North=Nord\nSouth=South, far down\n");
    const std::string list = "Error: Line too long.|File=long-list.txt|Line=2|Length=21#";
    // The request writes the file with <Files>/ in front, while the answer gives the plain name,
    // as it does for the next request.
    EXPECT_EQ(import("short.txt", {u"ContainsItemFile=[Region].[<Files>/long-list.txt]"}), list);
    EXPECT_EQ(import("short.txt", {u"SkipItemFile=[Region].[long-list.txt]"}), list);
    EXPECT_EQ(import("short.txt", {u"ReplaceItemFile=[Region].[<Files>/long-replace.txt]"}),
              "Error: Line too long.|File=long-replace.txt|Line=2|Length=21#");
}

// A line that runs on far past a part's end is left out of the part, which holds no more bytes
// than the longest line may take; the line is counted to its end without being held, and the
// parts inside it are empty.
TEST(TableTextParts, ALineTooLongEndsThePartWhereItStarts) {
    // The file goes to the system's directory for temporary files and is removed once its parts
    // have been read.
    const fs::path path = fs::temp_directory_path() / "molvex-table-text-long-line.txt";
    // Filled with lines of five bytes until fewer than about 100 bytes are left of the first part,
    // so the long line starts inside that part and runs far beyond it.
    std::string head;
    while (head.size() + 100 < TTextFileParts::kBytes) head += "item\n";
    const size_t longLength = 20 * 1024 * 1024;
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before the parts are opened.
    std::ofstream(path, std::ios::binary) << head << std::string(longLength, 'x') << "\nlast\n";
    TTextFileParts parts;
    ASSERT_TRUE(parts.Open(TString(path.u16string()), TTextEncoding::teUtf8));
    std::string bytes;
    std::string lines;
    size_t largest = 0;
    std::vector<int64_t> longLengths;
    // The long line covers several parts. Those that lie wholly inside it give begin equal to end
    // and add nothing to the lines.
    for (size_t p = 0; p < parts.Count(); ++p) {
        size_t begin = 0, end = 0;
        int64_t length = 0;
        ASSERT_TRUE(parts.Read(p, bytes, begin, end, length));
        // The buffer may hold more than the part's own lines; these lie between begin and end.
        lines += bytes.substr(begin, end - begin);
        largest = std::max(largest, bytes.size());
        // The length is above 0 only where a long line starts, so collecting these values shows
        // how many parts report it.
        if (length > 0) longLengths.push_back(length);
    }
    fs::remove(path);
    // The text around the long line is complete and in order, with the long line itself left out.
    EXPECT_EQ(lines, head + "last\n");
    // Reported once, with its full length, although the line runs through several parts.
    EXPECT_EQ(longLengths, std::vector<int64_t>{static_cast<int64_t>(longLength)});
    // The bound on memory: the largest buffer stays below one part plus five times the longest
    // allowed line.
    EXPECT_LT(largest, TTextFileParts::kBytes + 5 * TTextReader::kMaxLineLength);
}

// The parts of a file hold its lines as TTextReader reads them wherever the cuts fall: inside a
// CR LF, right after a lone CR, right after a LF, inside a line of several parts; with a BOM or
// without one, in each coding that is cut.
TEST(TableTextParts, PartsHoldTheLinesOfTheReader) {
    // Builds a text whose critical places fall on multiples of the part size when no byte order
    // mark stands in front. With a mark they shift by its two or three bytes, and the cuts meet
    // the neighbouring characters.
    const auto text = [](size_t unitsPerPart) {
        TString text;
        // Fills with letters chosen by position and a line feed at each 23rd place, so a piece
        // lost or doubled at a cut changes the text.
        const auto fillTo = [&](size_t size) {
            while (text.size() < size) text.push_back(text.size() % 23 == 22 ? u'\n' : u'a' + text.size() % 26);
        };
        // Filling to one unit short makes the CR the last unit of the first part and the LF the
        // first unit of the second. The same step is used below for a lone CR and then for a LF at
        // the end of a part.
        fillTo(unitsPerPart - 1);
        text += u"\r\n";
        fillTo(2 * unitsPerPart - 1);
        text += u"\rx";
        fillTo(3 * unitsPerPart - 1);
        text += u"\n";
        // A line of two and a half parts, starting at a cut, so that the next two cuts both fall
        // inside it.
        text += TString(5 * unitsPerPart / 2, u'L');
        // Ends the long line and adds three empty lines, one by LF and two by lone CRs.
        text += u"\r\n\n\r\r";
        // A fixed seed makes the text the same on each run.
        std::mt19937 random(11);
        const TStringView breaks[] = {u"\n", u"\r\n", u"\r"};
        for (int line = 0; line < 20000; ++line) {
            // The accented letters and the euro sign take two or three bytes in UTF-8 but one unit
            // in UTF-16, so characters and bytes do not run in step.
            text += line % 7 == 0 ? u"é€ü" : u"item";
            text += IntToStr(static_cast<int32_t>(random() % 100000));
            text += breaks[random() % 3];
        }
        // No line break follows, so the last line has to be returned without one.
        text += u"last line";
        return text;
    };
    // Given is the coding passed to Open; without it the file has to be recognised from its
    // content. UTF-8 and UTF-16 without a mark are therefore given by name.
    const struct {
        TTextEncoding Encoding;
        bool Bom;
        std::optional<TTextEncoding> Given;
    } cases[] = {
        {TTextEncoding::teAnsi, false, std::nullopt},
        {TTextEncoding::teUtf8, true, std::nullopt},
        {TTextEncoding::teUtf8, false, TTextEncoding::teUtf8},
        {TTextEncoding::teUtf16LE, true, std::nullopt},
        {TTextEncoding::teUtf16BE, true, std::nullopt},
        {TTextEncoding::teUtf16LE, false, TTextEncoding::teUtf16LE},
    };
    // A directory of its own: test programs of several builds may run at once.
    const fs::path directory = test::MakeTempDir("TableTextParts");
    const fs::path path = directory / "parts.txt";
    for (const auto& c : cases) {
        // Parts are measured in bytes while the text is built in units. A UTF-16 unit has two
        // bytes, so half as many units fill a part.
        const bool wide = c.Encoding == TTextEncoding::teUtf16LE || c.Encoding == TTextEncoding::teUtf16BE;
        const std::string bytes = EncodeText(text(TTextFileParts::kBytes / (wide ? 2 : 1)), c.Encoding, c.Bom);
        std::ofstream(path, std::ios::binary) << bytes;
        TStringList expected;
        TTextReader reader;
        ASSERT_TRUE(reader.Open(TString(path.u16string()), c.Given));
        // The reader's result is the measure here, not the text that was built: the two ways of
        // reading must agree.
        for (TString line; reader.ReadLine(line);) expected.push_back(line);
        TTextFileParts parts;
        ASSERT_TRUE(parts.Open(TString(path.u16string()), c.Given));
        EXPECT_EQ(parts.Encoding(), reader.Encoding());
        // The text is more than five parts long, which confirms that all the places prepared above
        // lie at a cut within the file.
        EXPECT_GT(parts.Count(), 5u);
        TStringList lines;
        std::string part;
        std::vector<TTextLine> spans;
        for (size_t p = 0; p < parts.Count(); ++p) {
            size_t begin = 0, end = 0;
            int64_t longLength = 0;
            ASSERT_TRUE(parts.Read(p, part, begin, end, longLength));
            EXPECT_EQ(longLength, 0);
            // Each part is decoded by itself. This works only if a part never begins or ends
            // inside a character, which holds when parts consist of whole lines.
            const TString decoded = DecodeText(std::string_view(part).substr(begin, end - begin), parts.Encoding());
            SplitTextLines(decoded, spans);
            // The spans are positions in the decoded text, so the lines are copied out before the
            // next part replaces it.
            for (const TTextLine& span : spans) lines.emplace_back(decoded.substr(span.Begin, span.Length));
        }
        EXPECT_EQ(lines.size(), expected.size()) << static_cast<int>(c.Encoding);
        // Compared as a bool, so that a failure does not print thousands of lines; the sizes above
        // give the first hint.
        EXPECT_TRUE(lines == expected) << static_cast<int>(c.Encoding);
    }
    fs::remove(path);
    // UTF-7 cannot be read in parts, so Open has to refuse it even though the file exists.
    TTextFileParts utf7;
    std::ofstream(path, std::ios::binary) << "a\n";
    EXPECT_FALSE(utf7.Open(TString(path.u16string()), TTextEncoding::teUtf7));
    fs::remove_all(directory);
}

TEST(TableTextFormat, NumbersAndDates) {
    // Fifteen digits are written plainly and sixteen go to an exponent: 123456789012345 but
    // 1.234567890123456E15. On the small side 0.0001 stays plain and 5e-5 becomes 5E-5. Negative
    // zero loses its sign, and 0.1 + 0.2 takes 17 digits because fewer would read back as another
    // Double.
    const std::pair<double, const char*> numbers[] = {{0, "0"},
                                                      {-0.0, "0"},
                                                      {100, "100"},
                                                      {2.5, "2.5"},
                                                      {1.5e20, "1.5E20"},
                                                      {5e-5, "5E-5"},
                                                      {0.0001, "0.0001"},
                                                      {123456789012345, "123456789012345"},
                                                      {1234567890123456, "1.234567890123456E15"},
                                                      {0.1 + 0.2, "0.30000000000000004"},
                                                      {-3.25, "-3.25"},
                                                      {1.7976931348623157e308, "1.7976931348623157E308"}};
    for (const auto& [value, text] : numbers) EXPECT_EQ(StrToUtf8(TableTextNumber(value, u'.')), text) << value;
    EXPECT_EQ(StrToUtf8(TableTextNumber(2.5, u',')), "2,5");

    TString item;
    EXPECT_TRUE(TableTextReadDate(u"31.12.2024", u"DD.MM.YYYY", item));
    EXPECT_EQ(item, u"2024-12-31");
    // One digit for the month is accepted with MM, and February 29 exists in 2024. The same day in
    // 2023 is the first of the refused texts.
    EXPECT_TRUE(TableTextReadDate(u"2/29/2024", u"MM/DD/YYYY", item));
    EXPECT_EQ(item, u"2024-02-29");
    // In turn: a day that does not exist, a missing year, an empty text, the wrong separators and
    // a character too many.
    for (const char16_t* bad : {u"29.02.2023", u"31.12", u"", u"31-12-2024", u"31.12.2024x"})
        EXPECT_FALSE(TableTextReadDate(bad, u"DD.MM.YYYY", item)) << StrToUtf8(bad);
    // The opposite direction: the item's name is given and the formatted text returned.
    EXPECT_EQ(TableTextDate(u"2024-12-31", u"MM/DD/YYYY"), u"12/31/2024");
    EXPECT_TRUE(TableTextReadTime(u"7.05.09", u"HH.NN.SS", item));
    EXPECT_EQ(item, u"07:05:09");
    // Hours end at 23. The minutes may be written as MM as well as NN, which the line below also
    // uses: its MM gives 05.
    EXPECT_FALSE(TableTextReadTime(u"24:00:00", u"HH:MM:SS", item));
    EXPECT_EQ(TableTextTime(u"07:05:09", u"HH-MM-SS"), u"07-05-09");
}

// The number text as printf's %.15G gives it, exponent unpadded and without "+": where it reads
// back as the same Double, the fast formatter must write exactly these bytes.
std::string PrintfNumber(double value) {
    // Covers negative zero too, as it compares equal to 0; printf would write "-0" for it.
    if (value == 0) return "0";
    // Enough for 15 digits with sign, point, leading zeros and exponent.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    const size_t e = text.find('E');
    // Without an exponent the text from printf is already in the wanted form.
    if (e == std::string::npos) return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    // Drops the sign character, plus or minus; a minus has been remembered and is put back at the
    // end.
    exponent.erase(0, exponent[0] == '+' || exponent[0] == '-' ? 1 : 0);
    // Strips the padding but leaves at least one digit. "5E-05" becomes "5E-5" and "1.5E+20"
    // becomes "1.5E20".
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    return text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
}

TEST(TableTextFormat, NumbersReadBackAndMatchPrintfWhereFifteenDigitsDo) {
    // Values at the edges: around 1e15 and 0.0001, where the notation changes, the smallest and
    // largest Doubles, and 9007199254740993, which is 2 to the power of 53 plus 1 and has no
    // Double of its own.
    std::vector<double> values = {0.5,
                                  -0.5,
                                  1e15,
                                  -1e15,
                                  1e15 - 1,
                                  1e15 + 2,
                                  999999999999999.5,
                                  1e16,
                                  1e21,
                                  1e22,
                                  1e23,
                                  0.0001,
                                  0.00009999999999999999,
                                  9.999999999999995e14,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  9007199254740993.0,
                                  0.1,
                                  1.0 / 3};
    for (int e = -30; e <= 30; ++e) values.push_back(std::pow(10.0, e));
    // Fixed, so that a failure comes back on the next run of the same build.
    std::mt19937_64 random(20240613);
    std::uniform_int_distribution<int64_t> integers(-2000000000000000, 2000000000000000);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponents(-320, 308);
    // Five kinds of value per round, two million in all: integers on both sides of 1e15, amounts
    // with two decimals, halves, numbers spread over the range of exponents, and random bit
    // patterns.
    for (int i = 0; i < 400000; ++i) {
        values.push_back(static_cast<double>(integers(random)));
        values.push_back(static_cast<double>(integers(random) % 100000000) / 100);
        values.push_back(static_cast<double>(integers(random) % 2000000) + 0.5);
        values.push_back(unit(random) * std::pow(10.0, exponents(random)));
        // Random bits may also form an infinity or a NaN. These have no number text to compare and
        // are passed over in the loop below.
        values.push_back(std::bit_cast<double>(random()));
    }
    size_t failures = 0;
    for (const double value : values) {
        if (!std::isfinite(value)) continue;
        const std::string fifteen = PrintfNumber(value);
        const std::string actual = StrToUtf8(TableTextNumber(value, u'.'));
        double back = 0;
        // The shown text must give the same Double again, whatever number of digits it took.
        const bool readsBack =
            std::from_chars(actual.data(), actual.data() + actual.size(), back).ec == std::errc() && back == value;
        // For 0.1 + 0.2 fifteen digits give 0.3, which is another Double. In such a case the text
        // from printf is no measure, and only the reading back counts.
        const bool fifteenReadsBack = std::strtod(fifteen.c_str(), nullptr) == value;
        // The order of the conditions matters: the counter goes up only for a failing value, and
        // the first ten are reported in detail. The value is printed in hexadecimal, which shows
        // it exactly.
        if ((!readsBack || (fifteenReadsBack && actual != fifteen)) && ++failures <= 10)
            ADD_FAILURE() << std::hexfloat << value << ": " << actual << " (15 digits: " << fifteen << ")";
    }
    // Gives the full number of failures, including those beyond the ten that were described.
    EXPECT_EQ(failures, 0u);
}

}  // namespace
}  // namespace molvex

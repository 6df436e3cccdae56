/*
 * Checks the formulas of a dimension from creation by command through saving, loading, item
 * deletion, import and export. The fixture builds a database with the dimension Region, and BuildP
 * gives many of the tests the same three-row formula to start from. Run and Said turn a command's
 * answer into one string, and Dump does the same for a formula's rows, so a whole result is
 * compared at once. Save writes to the fixture's directory and Load opens a second database on it,
 * so what a test sees there has passed through the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaExport.h"
#include "model/formulas/FormulaImport.h"
#include "model/formulas/FormulaList.h"
#include "support/ModelDatabase.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

// Joins the output lines by "|" and appends the statistic after " / " only when there is one, so
// success reads "OK / Records=1" and a failed import is just its error lines.
std::string Said(const TDataCommand& command) {
    std::string answer = StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
    if (!command.Statistic().Empty())
        answer += " / " + StrToUtf8(StrJoin(command.Statistic().Lines(), u"|", false, false, false));
    return answer;
}

// The files begin with the byte order mark of UTF-8.
std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps the line ends as stored; the export tests compare the "\r\n" too.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every row of a formula: kind, name, rubric, factor, flag and input, joined by "|".
std::string Dump(const TFormula& formula) {
    // Captions are not part of the text, so a test that cares about them has to check Caption on
    // its own.
    std::string out;
    for (const TFormulaRow& row : formula.Rows()) {
        if (!out.empty()) out += "|";
        // A row holds either a sum or an item, and IsSum tells which of the two pointers may be
        // read.
        if (row.IsSum())
            out += "S:" + StrToUtf8(row.Sum->Name()) + ":" + StrToUtf8(row.Sum->Rubric()) + ":" +
                   StrToUtf8(FloatToStr(row.Sum->Factor())) + ":" + (row.Sum->Invisible() ? "T" : "F") + ":" +
                   StrToUtf8(row.Sum->Input());
        else
            out += "I:" + StrToUtf8(row.Item->Item().Name()) + ":" + StrToUtf8(row.Item->Rubric()) + ":" +
                   StrToUtf8(FloatToStr(row.Item->Factor())) + ":" + (row.Item->Invisible() ? "T" : "F");
    }
    return out;
}

// Reads the values of an object file in the order a test expects them.
class TValueReader {
public:
    // The file carries no types the reader could check, so calls must follow the written order and
    // types exactly; one wrong call shifts whatever is read after it.
    explicit TValueReader(const fs::path& path) {
        TString error;
        FFile = FileSystem().NewReadableFile(Utf8ToStr(path.string()), error);
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_NE(FFile, nullptr) << StrToUtf8(error);
        if (FFile) FReader = std::make_unique<TFileReader>(*FFile);
    }
    // Empty values still leave their bar: "Captions" followed by ten empty strings, read as 11,
    // gives the word and ten bars.
    std::string Strings(int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            TString value;
            FReader->ReadString(value);
            out += (i ? "|" : "") + StrToUtf8(value);
        }
        return out;
    }
    int32_t Integer() {
        // Starts at a value no test expects, so a read that leaves it untouched cannot pass.
        int32_t value = -1;
        FReader->ReadInteger(value);
        return value;
    }
    double Double() {
        double value = -1;
        FReader->ReadDouble(value);
        return value;
    }
    bool Boolean() {
        bool value = false;
        FReader->ReadBoolean(value);
        return value;
    }
    // A Boolean has no spare value that would show a failed read, so the file test asks this once
    // after its last value.
    bool Failed() const { return FReader->Failed(); }

private:
    // Must stay declared before the reader, which refers to the file and therefore has to be
    // destroyed first.
    std::unique_ptr<TReadableFile> FFile;
    std::unique_ptr<TFileReader> FReader;
};

// A user dimension "Region" with the items North, South and East, and its formulas, the commands
// run on the formula list by the built-in user Sys.
class FormulaTest : public ::testing::Test {
protected:
    explicit FormulaTest(const char* name = "FormulaTest") : Db(name), Region(Db.AddDimension(u"Region")) {
        for (const char16_t* item : {u"North", u"South", u"East"}) Region.Items().NewItem(item);
        // Import and export options name files relative to this folder.
        fs::create_directories(Db.Dir / "Files");
    }

    TFormulaList& Formulas() const { return Region.Formulas(); }
    TFormula& Formula(TStringView name) const {
        TIdentifier* formula = Formulas().FindNameHashIdentifier(name);
        EXPECT_NE(formula, nullptr) << StrToUtf8(name);
        return static_cast<TFormula&>(*formula);
    }
    std::unique_ptr<test::TTestDataCommand> Command(TStringList input) const {
        input.insert(input.begin(), u"Dimension=Region");
        return Db.Command(std::move(input));
    }
    // Calls a method of the list directly, while the overload below sends a declared command
    // through the database; the type of the first argument picks between them.
    std::string Run(void (TFormulaList::*operation)(TDataCommand&), TStringList input) {
        auto command = Command(std::move(input));
        (Formulas().*operation)(*command);
        return Said(*command);
    }
    std::string Run(const TCommandDeclaration& (*declared)(), TStringList input) {
        auto command = Command(std::move(input));
        Db.Run(declared, *command);
        return Said(*command);
    }
    // Formulas are numbered from 1000 in the order they are made, and the first one of the list
    // becomes the default: the file test reads True for P and False for Empty.
    TFormula& Create(const char16_t* name) {
        auto command = Command({TString(u"Formula=") + name});
        TFormula* formula = Formulas().CreateFormula(*command);
        EXPECT_NE(formula, nullptr) << Said(*command);
        return *formula;
    }
    // The formula P: the sum Total (captions, rubric, factor 0.5, invisible, an input), then North
    // and East.
    TFormula& BuildP() {
        TFormula& p = Create(u"P");
        EXPECT_EQ(Run(&CreateFormulaSumDeclaration,
                      {u"Formula=P", u"Sum=Total", u"Caption1=All", u"Caption10=Ten", u"Rubric=Turnover", u"Factor=0.5",
                       u"Invisible=TRUE", u"Input=Item(\"North\") + Item(\"East\")"}),
                  "OK / Records=1");
        // The bracket form gives item, rubric, factor and invisible flag in this order. EAST
        // stands alone and takes an empty rubric, factor 1 and a visible row. Both names match in
        // any case.
        EXPECT_EQ(Run(&CreateFormulaItemDeclaration, {u"Formula=P", u"Item=[NORTH].[R].[2].[TRUE],EAST"}),
                  "OK / Records=2");
        return p;
    }
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Said(*command);
    }
    // A new database over the directory of the first, loaded.
    std::unique_ptr<test::TModelDatabase> Load() {
        // The copy has its own objects, so a test must keep the returned pointer for as long as it
        // uses formulas, rows or items taken from it.
        auto copy = std::make_unique<test::TModelDatabase>("FormulaCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        EXPECT_TRUE(copy->Database->LoadFile(*command)) << Said(*command);
        return copy;
    }
    static TFormulaList& FormulasOf(const test::TModelDatabase& db) {
        // Region of the fixture belongs to the first database, so the loaded one has to be found
        // by name.
        return static_cast<TDimension&>(*db.Dimensions().FindNameHashIdentifier(u"Region")).Formulas();
    }
    fs::path FormulaFile(const char* file) const {
        return Db.Dir / "Formulas" / (std::to_string(Region.Number()) + file);
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(Db.Dir / "Files" / name, std::ios::binary) << bytes;
    }
    // Takes the options by value and puts its own file name into them, so one set of options can
    // serve several imports.
    std::string Import(TFormulaImportOptions options, const std::string& rows, const char16_t* formula = u"P") {
        WriteFile("rows.txt", rows);
        options.File = u"rows.txt";
        auto command = Command({TString(u"Formula=") + formula});
        TFormulaImport(Formula(formula), options).ImportFile(*command);
        return Said(*command);
    }

    // Region is a reference into Db, so Db must come first here: the constructor adds the
    // dimension to a finished database.
    test::TModelDatabase Db;
    TDimension& Region;
};

// Kind in column 1, name in 2, factor in 3, flag in 4, rubric in 5, input in 6.
TFormulaImportOptions Layout() {
    // Columns are counted from 0 in the options. Captions get no column, and a test unmaps a field
    // by setting it to -1.
    TFormulaImportOptions options;
    options.Kind = 0;
    options.Item = 1;
    options.Factor = 2;
    options.Invisible = 3;
    options.Rubric = 4;
    options.Input = 5;
    return options;
}

TEST_F(FormulaTest, TheFilesHoldTheListAndEveryRowInOrder) {
    BuildP();
    Create(u"Empty");
    Save();
    TValueReader list(FormulaFile("_List.tdat"));
    EXPECT_EQ(list.Integer(), 20);
    EXPECT_EQ(list.Strings(1), "Formulas");
    // The number of formulas comes first, then number and name of each in the order they were
    // made.
    EXPECT_EQ(list.Integer(), 2);
    EXPECT_EQ(list.Integer(), 1000);
    EXPECT_EQ(list.Strings(1), "P");
    EXPECT_EQ(list.Integer(), 1001);
    EXPECT_EQ(list.Strings(2), "Empty|End");
    EXPECT_FALSE(list.Failed());

    TValueReader p(FormulaFile("_1000.tdat"));
    EXPECT_EQ(p.Integer(), 20);
    EXPECT_EQ(p.Strings(11), "Captions||||||||||");
    EXPECT_EQ(p.Strings(1), "Default");
    EXPECT_TRUE(p.Boolean());
    EXPECT_EQ(p.Strings(1), "Formula");
    // The count covers sums and items together, since the rows share one sequence.
    EXPECT_EQ(p.Integer(), 3);
    // A sum row is 13 strings up to its rubric: the kind, the name, ten captions and the rubric.
    // Factor, flag and input follow.
    EXPECT_EQ(p.Strings(13), "Sum|Total|All|||||||||Ten|Turnover");
    EXPECT_EQ(p.Double(), 0.5);
    EXPECT_TRUE(p.Boolean());
    EXPECT_EQ(p.Strings(2), "Item(\"North\") + Item(\"East\")|Item");
    // An item row stores the item's number, not its name, so loading it depends on the dimension
    // still having that number.
    EXPECT_EQ(p.Integer(), Region.Items().FindItem(u"North")->Number());
    EXPECT_EQ(p.Strings(1), "R");
    EXPECT_EQ(p.Double(), 2.0);
    EXPECT_TRUE(p.Boolean());
    EXPECT_EQ(p.Strings(1), "Item");
    EXPECT_EQ(p.Integer(), Region.Items().FindItem(u"East")->Number());
    EXPECT_EQ(p.Strings(1), "");
    EXPECT_EQ(p.Double(), 1.0);
    EXPECT_FALSE(p.Boolean());
    EXPECT_EQ(p.Strings(1), "End");
    EXPECT_FALSE(p.Failed());

    // A formula without rows keeps a Formula section of none.
    TValueReader empty(FormulaFile("_1001.tdat"));
    EXPECT_EQ(empty.Integer(), 20);
    EXPECT_EQ(empty.Strings(11), "Captions||||||||||");
    EXPECT_EQ(empty.Strings(1), "Default");
    EXPECT_FALSE(empty.Boolean());
    EXPECT_EQ(empty.Strings(1), "Formula");
    EXPECT_EQ(empty.Integer(), 0);
    EXPECT_EQ(empty.Strings(1), "End");
}

TEST_F(FormulaTest, EveryFormulaLoadsBackWithItsRowsAndCounters) {
    // Taken before the save, so the comparison is against the rows in memory and not against a
    // second load.
    const std::string rows = Dump(BuildP());
    Create(u"Empty");
    Save();
    auto copy = Load();
    TFormulaList& loaded = FormulasOf(*copy);
    ASSERT_EQ(loaded.Count(), 2u);
    const TFormula& p = loaded.At(0);
    EXPECT_EQ(p.Name(), u"P");
    EXPECT_EQ(p.Number(), 1000);
    EXPECT_TRUE(p.Default());
    EXPECT_EQ(Dump(p), rows);
    EXPECT_EQ(p.Sums(), 1);
    EXPECT_EQ(p.Items(), 2);
    EXPECT_EQ(p.Caption(0), u"");
    EXPECT_EQ(p.Rows()[0].Sum->Caption(9), u"Ten");
    // The name is found despite blanks and case, and the result is the very sum the row owns. The
    // item list is checked the same way below, by item number.
    EXPECT_EQ(p.FindSum(u" total "), p.Rows()[0].Sum.get());
    ASSERT_NE(p.ItemList().FindFormulaItem(p.Rows()[1].Item->Item().Number()), nullptr);
    EXPECT_EQ(loaded.At(1).Name(), u"Empty");
    EXPECT_EQ(loaded.At(1).Count(), 0u);
}

// The formula file names an item the dimension no longer has; the rows around it load.
TEST_F(FormulaTest, ARowOfAVanishedItemIsDroppedAndTheRestLoads) {
    BuildP();
    Save();
    const int32_t east = Region.Items().FindItem(u"East")->Number();
    auto command = Db.Command({});
    // Overwrites the saved file of P with a Formula section only, which also shows that a load
    // gets by without the sections for captions and default.
    ASSERT_TRUE(SaveObjectFile(command->Output(), Utf8ToStr(FormulaFile("_1000.tdat").string()), nullptr,
                               [&](TFileWriter& w) {
                                   w.WriteString(u"Formula");
                                   // The count includes the row that will be dropped.
                                   w.WriteInteger(3);
                                   w.WriteString(u"Item");
                                   // No item of Region has this number. The load must still read
                                   // the rest of the row, or it would take the rubric "gone" for
                                   // the kind of the next one.
                                   w.WriteInteger(99999);
                                   w.WriteString(u"gone");
                                   w.WriteDouble(3.0);
                                   w.WriteBoolean(false);
                                   w.WriteString(u"Sum");
                                   w.WriteString(u"Total");
                                   for (int c = 0; c < 10; ++c) w.WriteString(u"");
                                   w.WriteString(u"");
                                   w.WriteDouble(1.0);
                                   w.WriteBoolean(false);
                                   w.WriteString(u"");
                                   w.WriteString(u"Item");
                                   w.WriteInteger(east);
                                   w.WriteString(u"kept");
                                   w.WriteDouble(4.0);
                                   w.WriteBoolean(true);
                               }))
        << Said(*command);
    auto copy = Load();
    const TFormula& p = FormulasOf(*copy).At(0);
    EXPECT_EQ(Dump(p), "S:Total::1:F:|I:East:kept:4:T");
    EXPECT_EQ(p.Items(), 1);
}

// Flags as stored stay; without any, the formula named like the dimension is chosen, else the
// first by name.
TEST_F(FormulaTest, ALoadChoosesADefaultOnlyWhenNoFormulaHasTheFlag) {
    Create(u"Beta");
    Create(u"alpha");
    Create(u"region");
    // Creation has flagged a formula, and a single flag left in the files would decide the choice.
    for (size_t i = 0; i < Formulas().Count(); ++i) Formulas().At(i).SetDefault(false);
    Save();
    // The name matches the dimension Region in any case. The loaded copy lives only to the end of
    // this comparison, so nothing of it is kept.
    EXPECT_EQ(FormulasOf(*Load()).GetDefault()->Name(), u"region");

    Run(&TFormulaList::DeleteFormula, {u"Formula=region"});
    for (size_t i = 0; i < Formulas().Count(); ++i) Formulas().At(i).SetDefault(false);
    Save();
    // By name without regard to case, alpha comes before Beta, although Beta was made first.
    EXPECT_EQ(FormulasOf(*Load()).GetDefault()->Name(), u"alpha");

    for (size_t i = 0; i < Formulas().Count(); ++i) Formulas().At(i).SetDefault(true);
    Save();
    auto copy = Load();
    EXPECT_TRUE(FormulasOf(*copy).At(0).Default());
    EXPECT_TRUE(FormulasOf(*copy).At(1).Default());
    // With several flags set the first formula of the list answers, and the list is in order of
    // creation, not of name.
    EXPECT_EQ(FormulasOf(*copy).GetDefault()->Name(), u"Beta");
}

// Deleted items leave every formula; the sums keep their order, and a sum of a name that was
// deleted can be made again.
TEST_F(FormulaTest, DeletedItemsLeaveTheFormulasAndTheSumsStay) {
    TFormula& p = BuildP();
    EXPECT_EQ(Run(&CreateFormulaSumDeclaration, {u"Formula=P", u"Sum=Last"}), "OK / Records=1");
    EXPECT_EQ(Region.Items().DeleteItems({Region.Items().FindItem(u"North")}), 1);
    EXPECT_EQ(Dump(p), "S:Total:Turnover:0.5:T:Item(\"North\") + Item(\"East\")|I:East::1:F|S:Last::1:F:");
    // Without an argument it deletes every item of the dimension, so only the sums are left.
    Region.Items().DeleteItems();
    EXPECT_EQ(Dump(p), "S:Total:Turnover:0.5:T:Item(\"North\") + Item(\"East\")|S:Last::1:F:");
    EXPECT_EQ(p.Items(), 0);
    EXPECT_EQ(p.ItemList().Count(), 0u);
    EXPECT_EQ(Run(&DeleteFormulaSumDeclaration, {u"Formula=P", u"Sum=TOTAL"}), "OK / Records=1");
    // This works only if the deletion also took the name out of the formula's lookup, where names
    // match in any case.
    EXPECT_EQ(Run(&CreateFormulaSumDeclaration, {u"Formula=P", u"Sum=total"}), "OK / Records=1");
    EXPECT_EQ(p.Sums(), 2);
}

TEST_F(FormulaTest, AnImportReadsKindWordsFactorsAndFlagsAsTheOptionsSay) {
    Create(u"P");
    struct TCase {
        const char* Title;
        std::string Rows;
        TFormulaImportOptions Options;
        std::string Answer;
        std::string Content;
    };
    TFormulaImportOptions words = Layout();
    words.ItemText = u"i";
    words.SumText = u"s";
    // The limit counts lines after the header: the blank line is the first, South the second, and
    // East is no longer read. The blank line does not add to Records.
    TFormulaImportOptions headers = Layout();
    headers.Headers = 1;
    headers.MaxRecords = 2;
    // With these separators "1.234,5-" loses its dot, the comma becomes the decimal point and the
    // trailing minus the sign: -1234.5.
    TFormulaImportOptions comma = Layout();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    TFormulaImportOptions noFactor = Layout();
    noFactor.Factor = -1;
    // The words are equal once blanks and case are set aside, yet the error shows them as they
    // were given.
    TFormulaImportOptions same = Layout();
    same.ItemText = u"x";
    same.SumText = u" X ";
    // A mapped factor column that is empty or absent from the line reads as 0, unlike an unmapped
    // one, which gives 1. For the sum named twice the first line wins, though both count as
    // records.
    const TCase cases[] = {
        {"kind words in any case and brackets", "[item]\tNorth\t2\ttrue\tR\n SUM \tT\t\t\t\tItem(\"North\")\n",
         Layout(), "OK / Records=2|Errors=0", "I:North:R:2:T|S:T::0:F:Item(\"North\")"},
        {"kind words of the request", "I\tNorth\n[s]\tT\n", words, "OK / Records=2|Errors=0", "I:North::0:F|S:T::0:F:"},
        {"headers and a limit that blank lines count towards", "Kind\n\nItem\tSouth\nItem\tEast\n", headers,
         "OK / Records=1|Errors=0", "I:South::0:F"},
        {"a factor with separators and a trailing minus", "Item\tNorth\t1.234,5-\n", comma, "OK / Records=1|Errors=0",
         "I:North::-1234.5:F"},
        {"an unmapped factor is 1", "Item\tNorth\t7\n", noFactor, "OK / Records=1|Errors=0", "I:North::1:F"},
        {"a sum named twice is read once", "Sum\tS\t1\nSum\ts\t2\n", Layout(), "OK / Records=2|Errors=0", "S:S::1:F:"},
        {"equal kind words", "Item\tNorth\n", same, "Error: Item text and sum text equal.|ItemText=x|SumText= X ", ""},
        {"an unknown kind", "Row\tNorth\n", Layout(), "Error: Invalid formula kind.|FormulaKind=ROW", ""},
        {"an invalid factor", "Item\tNorth\tx\n", Layout(), "Error: Invalid factor.|Factor=x|Line=1||Item->North->x",
         ""},
        {"an invalid flag", "Item\tNorth\t1\tmaybe\n", Layout(),
         "Error: Invalid invisible.|Invisible=maybe|Line=1||Item->North->1->maybe", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A failing case leaves the formula as it was, so its empty expected content holds only if
        // the rows of the case before are gone.
        Formula(u"P").Clear();
        EXPECT_EQ(Import(c.Options, c.Rows), c.Answer);
        EXPECT_EQ(Dump(Formula(u"P")), c.Content);
    }
}

// Whatever ends an import early leaves the formula as it was, Clear or not; with IgnoreErrors the
// rows that went through replace it.
TEST_F(FormulaTest, AnImportIsAllOrNothing) {
    TFormula& p = BuildP();
    const std::string before = Dump(p);
    TFormulaImportOptions keep = Layout();
    keep.Clear = false;
    // With Clear off the sum clashes with the Total that P already has, which is an error, unlike
    // a name repeated within the file. South from the line before must not stay behind.
    EXPECT_EQ(Import(keep, "Item\tSouth\t1\nSum\ttotal\t1\n"),
              "Error: Sum already exists.|Sum=total|Line=2||Sum->total->1");
    EXPECT_EQ(Dump(p), before);

    TFormulaImportOptions missing = Layout();
    missing.File = u"none.txt";
    auto command = Command({u"Formula=P"});
    // Runs the import directly, because the helper would replace the missing file's name with its
    // own.
    TFormulaImport(Formula(u"P"), missing).ImportFile(*command);
    EXPECT_EQ(Said(*command), "Error: File not found.|File=none.txt");
    EXPECT_EQ(Dump(p), before);

    TFormulaImportOptions create = Layout();
    create.CreateItems = true;
    // West on the first line is fine, but the bad factor on the second ends the import, so the new
    // item must not appear in the dimension either.
    EXPECT_EQ(Import(create, "Item\tWest\nItem\tNowhere\tx\n"),
              "Error: Invalid factor.|Factor=x|Line=2||Item->Nowhere->x");
    EXPECT_EQ(Dump(p), before);
    EXPECT_EQ(Region.Items().FindItem(u"West"), nullptr);

    create.IgnoreErrors = true;
    // The same rows plus a sum: the bad line is reported and counted, the other two replace the
    // three rows of P, and now West is really created.
    EXPECT_EQ(Import(create, "Item\tWest\nItem\tNowhere\tx\nSum\tS\n"),
              "OK|Error: Invalid factor.|Factor=x|Line=2||Item->Nowhere->x / Records=2|Errors=1");
    EXPECT_EQ(Dump(p), "I:West::0:F|S:S::0:F:");
    EXPECT_NE(Region.Items().FindItem(u"West"), nullptr);

    // With Clear off the new row goes behind the rows from the import before.
    EXPECT_EQ(Import(keep, "Item\tNorth\t3\n"), "OK / Records=1|Errors=0");
    EXPECT_EQ(Dump(p), "I:West::0:F|S:S::0:F:|I:North::3:F");
    EXPECT_EQ(p.Items(), 2);
}

TEST_F(FormulaTest, AnExportWritesAHeaderAndEveryRowAsTheOptionsSay) {
    BuildP();
    // An item row exports the caption and attributes of the item itself, while a sum row exports
    // those captions the sum was given in the formula.
    Region.Items().FindItem(u"North")->SetCaptions({u"Nord"});
    Region.Items().FindItem(u"North")->ReplaceAttributes({{u"Size", u"L"}});
    TFormulaExportOptions options;
    options.File = u"p.txt";
    auto command = Command({u"Formula=P"});
    TFormulaExport(Formula(u"P"), options).Export(*command);
    EXPECT_EQ(Said(*command), "OK / Records=3");
    EXPECT_EQ(ReadBytes(Db.Dir / "Files" / "p.txt"),
              "\xEF\xBB\xBFKind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\t"
              "Caption9\t"
              "Caption10\tAttribute\tRubric\tFactor\tInvisible\tInput\r\n"
              "[SUM]\t[Total]\t[All]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Ten]\t\tTurnover\t0.5\tTrue\tItem(\"North\") + "
              "Item(\"East\")\r\n"
              "[ITEM]\t[North]\t[Nord]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Size].[L]\tR\t2\tTrue\t\r\n"
              "[ITEM]\t[East]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\t\t1\tFalse\t\r\n");

    TFormulaExportOptions small;
    small.File = u"small.txt";
    small.Brackets = false;
    small.Quoted = true;
    // Each caption has its own switch, so this drops all ten columns, from the header as well as
    // the rows.
    small.Captions.fill(false);
    small.Attribute = false;
    small.Input = false;
    small.DecimalSeparator = u',';
    small.FieldSeparator = u';';
    small.MaxRecords = 1;
    command = Command({u"Formula=P"});
    TFormulaExport(Formula(u"P"), small).Export(*command);
    EXPECT_EQ(Said(*command), "OK / Records=1");
    // Quotes go around texts but not around the factor and the flag, and the limit of one record
    // does not count the header.
    EXPECT_EQ(ReadBytes(Db.Dir / "Files" / "small.txt"),
              "\xEF\xBB\xBF\"Kind\";\"Item\";\"Rubric\";\"Factor\";\"Invisible\"\r\n\"SUM\";\"Total\";\"Turnover\";0,5;"
              "True\r\n");
}

// The export's rows read back through an import with the export's layout give the same formula.
TEST_F(FormulaTest, AnExportedFormulaImportsBackAsItWas) {
    const std::string rows = Dump(BuildP());
    TFormulaExportOptions out;
    out.File = u"p.txt";
    auto command = Command({u"Formula=P"});
    TFormulaExport(Formula(u"P"), out).Export(*command);
    ASSERT_EQ(Said(*command), "OK / Records=3");
    Create(u"Q");
    TFormulaImportOptions in;
    in.File = u"p.txt";
    in.Headers = 1;
    in.Kind = 0;
    in.Item = 1;
    // Follows the column order of the export: captions in 2 to 11, then the attribute in 12, which
    // is left unmapped, so the rubric is in 13.
    for (size_t c = 0; c < 10; ++c) in.Captions[c] = static_cast<int32_t>(2 + c);
    in.Rubric = 13;
    in.Factor = 14;
    in.Invisible = 15;
    in.Input = 16;
    command = Command({u"Formula=Q"});
    TFormulaImport(Formula(u"Q"), in).ImportFile(*command);
    EXPECT_EQ(Said(*command), "OK / Records=3|Errors=0");
    EXPECT_EQ(Dump(Formula(u"Q")), rows);
    // Dump leaves captions out, so the last of the ten is checked here, at index 9.
    EXPECT_EQ(Formula(u"Q").Rows()[0].Sum->Caption(9), u"Ten");
}

TEST_F(FormulaTest, TheTextCopyBracketsKindsNamesAndCaptions) {
    BuildP();
    const fs::path target = test::MakeTempDir("FormulaText");
    auto command = Db.Command({u"DIRECTORY=" + Utf8ToStr(target.string())});
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(target.string())}, *command)) << Said(*command);
    // The file name joins number and name of the dimension with number and name of the formula, P
    // being 1000 as the first one made.
    const std::string text = ReadBytes(target / "Formulas" / (std::to_string(Region.Number()) + "#Region_1000#P.txt"));
    // The layout is that of an export with its default options, so the item rows differ from the
    // export test only by the caption and attribute set there.
    EXPECT_EQ(text,
              "\xEF\xBB\xBFKind\tItem\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\t"
              "Caption9\t"
              "Caption10\tAttribute\tRubric\tFactor\tInvisible\tInput\r\n"
              "[SUM]\t[Total]\t[All]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Ten]\t\tTurnover\t0.5\tTrue\tItem(\"North\") + "
              "Item(\"East\")\r\n"
              "[ITEM]\t[North]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\tR\t2\tTrue\t\r\n"
              "[ITEM]\t[East]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\t\t1\tFalse\t\r\n");
    fs::remove_all(target);
}

}  // namespace
}  // namespace molvex

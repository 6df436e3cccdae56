/*
 * Checks the distributions of a dimension, that is, ordered lists of items with a factor each,
 * against a real database folder on disk. The fixture builds one dimension with four items, and
 * its helpers create distributions and turn entries, answers and files into plain text that a test
 * compares in one go. The tests follow a distribution through the object files, the loading of
 * factors for a user, the tab-separated export, the import and the text save. Order matters in
 * nearly all of them, since entries are expected in the order in which they were given, not in
 * item order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "api/commands/Dimension/Distribution/DistributionCommands.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/TextExport.h"
#include "model/formulas/Distribution.h"
#include "model/formulas/DistributionExport.h"
#include "model/formulas/DistributionImport.h"
#include "model/formulas/DistributionList.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Answer;

// Binary mode keeps line ends and the byte order mark as they are on disk, so that a test can
// compare "\r\n" and "\xEF\xBB\xBF" exactly.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The values of an object file, each as text ("S" a string, "I" an integer, "D" a double), joined
// by "|"; "(failed)" when one is not there, "(more)" when the file goes on after them.
std::string ObjectFileValues(const fs::path& path, const std::string& kinds) {
    TString error;
    const auto file = FileSystem().NewReadableFile(Utf8ToStr(path.string()), error);
    if (!file) return "no file: " + StrToUtf8(error);
    TFileReader reader(*file);
    std::string out;
    for (char kind : kinds) {
        if (!out.empty()) out += "|";
        if (kind == 'I') {
            int32_t value = 0;
            reader.ReadInteger(value);
            out += std::to_string(value);
        } else if (kind == 'D') {
            double value = 0;
            reader.ReadDouble(value);
            out += StrToUtf8(FloatToStr(value));
        } else {
            TString value;
            reader.ReadString(value);
            out += StrToUtf8(value);
        }
    }
    // The reader is asked once, after the whole loop, so the text still shows the values up to the
    // failure and helps to find the place.
    if (reader.Failed()) return out + " (failed)";
    TString more;
    return reader.ReadString(more) ? out + " (more)" : out;
}

// The dimension Region with the items A, B (Caption2 Bee), C and D, and its distributions, run
// through the distribution list by the built-in user Sys.
class DistributionTest : public ::testing::Test {
protected:
    DistributionTest() : Db("DistributionTest"), Region(Db.AddDimension(u"Region", u"A,B,C,D")) {
        // Caption indexes start at 0 in the code but at 1 in names, so index 1 is Caption2.
        Item(u"B").SetCaption(1, u"Bee");
        // Exports write to this folder and imports read from it, so it has to exist before a test
        // body runs.
        fs::create_directories(Db.Dir / "Files");
    }

    TDistributionList& List() const { return Region.Distributions(); }
    TItem& Item(TStringView name) const { return *Region.Items().FindItem(name); }
    std::string Number(TStringView name) const { return std::to_string(Item(name).Number()); }

    std::string Run(void (TDistributionList::*operation)(TDataCommand&), TStringList input, TUser* user = nullptr) {
        auto command = Db.Command(std::move(input), {}, user);
        (List().*operation)(*command);
        return Answer(*command);
    }
    // A command on one distribution, run by its declaration on Region.
    std::string Run(const TCommandDeclaration& (*declared)(), TStringList input, TUser* user = nullptr) {
        // The command needs the dimension too, so callers pass just what differs from test to
        // test.
        input.insert(input.begin(), u"Dimension=Region");
        auto command = Db.Command(std::move(input), {}, user);
        Db.Run(declared, *command);
        return Answer(*command);
    }
    // Makes the distribution directly through the list, then adds its entries by running the item
    // command. An entry is written as item, dot and factor, with brackets around a factor such as
    // [0.5] or [-1234.5] that holds a point or a sign of its own. Without a factor the entry
    // weighs 1, so "A,B.2" gives A:1 B:2.
    TDistribution& Create(const TString& name, const TString& items, TStringList more = {}) {
        TStringList input{u"Distribution=" + name};
        input.insert(input.end(), more.begin(), more.end());
        auto command = Db.Command(input);
        // The returned reference points to an object the list holds, so it must not be used after
        // the distribution is deleted.
        TDistribution* distribution = List().CreateDistribution(*command, false);
        EXPECT_NE(distribution, nullptr) << Answer(*command);
        if (!items.empty()) {
            const std::string answer =
                Run(&CreateDistributionItemDeclaration, {u"Distribution=" + name, u"Item=" + items});
            EXPECT_EQ(answer.substr(0, 2), "OK") << answer;
        }
        return *distribution;
    }
    // Item:factor of every entry, joined by " ".
    static std::string Entries(const TDistribution& distribution) {
        std::string out;
        for (const TDistributionItem& entry : distribution.Items())
            out += (out.empty() ? "" : " ") + StrToUtf8(entry.Item->Name()) + ":" + StrToUtf8(FloatToStr(entry.Factor));
        return out;
    }
    fs::path Folder() const { return Db.Dir / "Distributions"; }
    std::string File(const std::string& name) const { return (Folder() / name).string(); }

    // Db has to stay declared before Region: members are initialised in the order of their
    // declaration, and Region is bound to what Db.AddDimension returns.
    test::TModelDatabase Db;
    TDimension& Region;
};

// Pins the layout of both kinds of file, then loads them back into an emptied list, so that writer
// and reader are checked against each other as well as against the expected text.
TEST_F(DistributionTest, FilesHoldTheListAndEachDistributionInTheirOrder) {
    Create(u"Weights", u"B.[0.5],A.2", {u"Caption1=Gewichte", u"Caption10=Ten"});
    Create(u"Empty", u"");
    fs::create_directories(Folder());
    auto command = Db.Command({});
    ASSERT_TRUE(List().SaveFile(command->Output())) << Answer(*command);

    const std::string dimension = std::to_string(Region.Number());
    // After the section name come the count 2 and then a number and a name for each distribution.
    // The numbers 1000 and 1001 also name the files checked below.
    EXPECT_EQ(ObjectFileValues(File(dimension + "_List.temp"), "ISIISISS"),
              "20|Distributions|2|1000|Weights|1001|Empty|End");
    // All ten captions are written, the empty ones too, so their position alone tells which is
    // which. The entries follow as a count and pairs of item number and factor; B precedes A
    // because it was given first.
    EXPECT_EQ(
        ObjectFileValues(File(dimension + "_1000.temp"), "ISSSSSSSSSSSSIIDIDS"),
        "20|Captions|Gewichte|||||||||Ten|DistributionItems|2|" + Number(u"B") + "|0.5|" + Number(u"A") + "|2|End");
    EXPECT_EQ(ObjectFileValues(File(dimension + "_1001.temp"), "ISSSSSSSSSSSSIS"),
              "20|Captions|||||||||||DistributionItems|0|End");

    // As the database's save leaves them, the files load every distribution back.
    for (const auto& entry : fs::directory_iterator(Folder())) {
        // Saving leaves ".temp" files while loading looks for ".tdat". The call to
        // replace_extension changes target itself, which then serves as the new name.
        fs::path target = entry.path();
        fs::rename(entry.path(), target.replace_extension(".tdat"));
    }
    // Emptying the list first proves that what is found afterwards came from the files.
    TIdentifierArray all;
    for (size_t i = 0; i < List().Count(); ++i) all.push_back(&List()[i]);
    List().DeleteIdentifiers(all);
    ASSERT_TRUE(List().LoadFile(command->Output())) << Answer(*command);
    ASSERT_EQ(List().Count(), 2u);
    EXPECT_EQ(Entries(List().At(0)), "B:0.5 A:2");
    EXPECT_EQ(StrToUtf8(List().At(0).Caption(9)), "Ten");
    EXPECT_EQ(StrToUtf8(List().At(1).Name()), "Empty");
    // The lookup by name ignores case: "weights" finds Weights.
    EXPECT_NE(List().FindNameHashIdentifier(u"weights"), nullptr);
}

// Writes the files by hand to get states that a save of this dimension would not give: an entry
// whose item number is unknown, and a listed distribution that has no file.
TEST_F(DistributionTest, LoadLeavesOutItemsTheDimensionNoLongerHolds) {
    const std::string dimension = std::to_string(Region.Number());
    test::WriteObjectFile(Folder() / (dimension + "_List.tdat"), [](TFileWriter& writer) {
        writer.WriteString(u"Distributions");
        writer.WriteInteger(2);
        writer.WriteInteger(1000);
        writer.WriteString(u"Weights");
        // No file is written for 1005. The load must still succeed and keep this distribution,
        // with no entries.
        writer.WriteInteger(1005);
        writer.WriteString(u"Without file");
        writer.WriteString(u"End");
    });
    const int32_t a = Item(u"A").Number();
    const int32_t c = Item(u"C").Number();
    test::WriteObjectFile(Folder() / (dimension + "_1000.tdat"), [&](TFileWriter& writer) {
        writer.WriteString(u"DistributionItems");
        writer.WriteInteger(3);
        writer.WriteInteger(c);
        writer.WriteDouble(3.0);
        // No item has this number, so the entry is dropped together with its factor 5. The reader
        // must still consume that factor, or the pair for A after it would be read from the wrong
        // place.
        writer.WriteInteger(99999);
        writer.WriteDouble(5.0);
        writer.WriteInteger(a);
        writer.WriteDouble(-1.5);
        writer.WriteString(u"End");
    });
    auto command = Db.Command({});
    ASSERT_TRUE(List().LoadFile(command->Output())) << Answer(*command);
    ASSERT_EQ(List().Count(), 2u);
    EXPECT_EQ(Entries(List().At(0)), "C:3 A:-1.5");
    EXPECT_EQ(List().At(1).Number(), 1005);
    EXPECT_EQ(List().At(1).Count(), 0u);
}

// First loses its two middle entries and Second its last one, so both a gap and a shortened end
// are covered.
TEST_F(DistributionTest, DeletedItemsLeaveEveryDistributionInOrder) {
    TDistribution& first = Create(u"First", u"A,B.2,C.3,D.4");
    TDistribution& second = Create(u"Second", u"D,B");
    Region.Items().DeleteItems({&Item(u"B"), &Item(u"C")});
    EXPECT_EQ(Entries(first), "A:1 D:4");
    EXPECT_EQ(Entries(second), "D:1");
    // The index follows the closed gaps.
    EXPECT_EQ(first.Find(Item(u"D")), 1);
}

// The factors a spread uses, the user's share only, and what a restricted user's export writes.
TEST_F(DistributionTest, RestrictedUserGetsTheFactorsAndRowsOfItsItems) {
    // Ann may read B and D. D is not in the distribution, and A and C are not hers, so B with 0.5
    // is the one entry left for her.
    TDistribution& weights = Create(u"Weights", u"A.2,B.[0.5],C.4");
    TUser& ann = Db.AddUser(u"Ann");
    Region.UserPermissions()->SetPermission({&ann}, TPermission::pmRead);
    THttpCommandStrings permit;
    ASSERT_TRUE(Db.Dimensions().SetItemUserPermission({.Dimension = u"Region", .Accounts = {u"Ann"}, .Items = {u"B,D"}},
                                                      permit));
    // A command that went well leaves no lines here, so a count of 0 means that the permission was
    // set.
    ASSERT_EQ(permit.Count(), 0u);

    TItemFactorArray items;
    double sum = 0;
    weights.LoadItemFactor(&ann, items, sum);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Item, &Item(u"B"));
    EXPECT_EQ(sum, 0.5);
    // The same array and sum are passed again without clearing. Getting 3 entries and 2 + 0.5 + 4
    // = 6.5, rather than 4 and 7, shows that the call starts afresh.
    weights.LoadItemFactor(Db.Database->Users().FindUser(u"Sys"), items, sum);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(sum, 6.5);

    TDistributionExportOptions options;
    options.File = u"ann.txt";
    options.Header = false;
    auto command = Db.Command({}, {}, &ann);
    TDistributionExport(weights, options).Export(*command);
    ASSERT_EQ(Answer(*command), "OK|Records=1");
    EXPECT_EQ(ReadBytes(Db.Dir / "Files" / "ann.txt"),
              "\xEF\xBB\xBF[B]\t[]\t[Bee]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\t0.5\r\n");
}

TEST_F(DistributionTest, ExportWritesTheChosenColumnsWithItsSeparators) {
    TDistribution& weights = Create(u"Weights", u"B.[0.5],A.[-1234.5]");
    Item(u"A").AddAttribute(u"Size", u"L");
    std::string header = "Item";
    // The default header has 13 columns: the item, ten captions, the attribute and the factor.
    for (int c = 1; c <= 10; ++c) header += "\tCaption" + std::to_string(c);
    header += "\tAttribute\tFactor\r\n";

    // Each case starts from default options and changes just what its name says. The lambdas
    // capture nothing, which lets them convert to the plain function pointer.
    struct TCase {
        const char* Name;
        void (*Set)(TDistributionExportOptions&);
        std::string Bytes;
    };
    const TCase cases[] = {
        {"defaults", [](TDistributionExportOptions&) {},
         "\xEF\xBB\xBF" + header + "[B]\t[]\t[Bee]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\t0.5\r\n" +
             "[A]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Size].[L]\t-1234.5\r\n"},
        {"comma, one record, no captions",
         [](TDistributionExportOptions& o) {
             o.DecimalSeparator = u',';
             // The limit counts data rows and not the header, so the header and the row for B are
             // written and A is left out.
             o.MaxRecords = 1;
             o.Captions.fill(false);
         },
         "\xEF\xBB\xBFItem\tAttribute\tFactor\r\n[B]\t\t0,5\r\n"},
        {"quoted, semicolons, no brackets, Caption2 only, no header",
         [](TDistributionExportOptions& o) {
             o.Quoted = true;
             // This removes the brackets around item and captions, but an attribute keeps its own:
             // [Size].[L]. Quotes likewise go around the text fields and not around the factor.
             o.Brackets = false;
             o.Header = false;
             o.FieldSeparator = u';';
             o.Captions.fill(false);
             o.Captions[1] = true;
             // Unlike the default coding, this one writes no byte order mark.
             o.Coding = TTextEncoding::teAnsi;
         },
         "\"B\";\"Bee\";\"\";0.5\r\n\"A\";\"\";\"[Size].[L]\";-1234.5\r\n"},
    };
    for (const TCase& c : cases) {
        TDistributionExportOptions options;
        options.File = u"out.txt";
        c.Set(options);
        auto command = Db.Command({});
        TDistributionExport(weights, options).Export(*command);
        EXPECT_EQ(Answer(*command).substr(0, 2), "OK") << c.Name << ": " << Answer(*command);
        // The cases share one file name, so an exact match also shows that each export replaces
        // the former content.
        EXPECT_EQ(ReadBytes(Db.Dir / "Files" / "out.txt"), c.Bytes) << c.Name;
    }
}

TEST_F(DistributionTest, ImportReadsFactorsAsItsSeparatorsSay) {
    TDistribution& weights = Create(u"Weights", u"D.9");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the import opens it. With the header skipped and a limit of 3, the import reads the A
    // line, the blank line and the B line, and never gets to C.
    std::ofstream(Db.Dir / "Files" / "in.txt", std::ios::binary) << "Item;Factor\r\n[A];1.234,5-\r\n\r\nB;\r\nC;7\r\n";
    TDistributionImportOptions options;
    options.File = u"in.txt";
    options.FieldSeparator = u';';
    options.Item = 0;
    options.Factor = 1;
    options.Headers = 1;
    options.MaxRecords = 3;
    // With these separators "1.234,5-" loses its point, takes the comma as decimal mark and the
    // trailing minus as its sign: -1234.5.
    options.DecimalSeparator = u',';
    options.ThousandSeparator = u'.';
    auto command = Db.Command({});
    EXPECT_TRUE(TDistributionImport(weights, options).ImportFile(*command));
    EXPECT_EQ(Answer(*command), "OK|Records=2|Errors=0");
    // The blank line counts among the three; an empty factor is 0.
    EXPECT_EQ(Entries(weights), "A:-1234.5 B:0");

    // Without a factor column every entry weighs 1; a name the rows create joins the dimension
    // only with the import.
    std::ofstream(Db.Dir / "Files" / "in.txt", std::ios::binary) << "C\r\nNew\r\nC\r\n";
    // Fresh options drop the header, separators and record limit set above, so the first line now
    // counts as data.
    options = TDistributionImportOptions{};
    options.File = u"in.txt";
    options.Item = 0;
    options.CreateItems = true;
    command = Db.Command({});
    EXPECT_FALSE(TDistributionImport(weights, options).ImportFile(*command));
    EXPECT_EQ(Answer(*command), "Error: Item already exists.|Item=C|Line=3||C");
    EXPECT_EQ(Region.Items().FindItem(u"New"), nullptr);
    EXPECT_EQ(Entries(weights), "A:-1234.5 B:0");
    options.IgnoreErrors = true;
    command = Db.Command({});
    // Now the duplicate is passed over, and the rows that are left replace the former entries A
    // and B.
    EXPECT_TRUE(TDistributionImport(weights, options).ImportFile(*command));
    EXPECT_EQ(Entries(weights), "C:1 New:1");
    EXPECT_NE(Region.Items().FindItem(u"New"), nullptr);
}

TEST_F(DistributionTest, TextSaveWritesEveryEntryWithBracketsAsAsked) {
    Create(u"Weights", u"B.[0.5],A.2");
    Item(u"A").AddAttribute(u"Size", u"L");
    const fs::path target = Db.Dir / "Text";
    fs::create_directories(target / "Distributions");
    for (const bool brackets : {true, false}) {
        TTextExport files(Utf8ToStr(target.string()));
        // The slash in the name cannot be part of a file name, so the loop below finds the file by
        // its start "7#" and its extension.
        ASSERT_TRUE(List().SaveText(files, 7, u"Re/gion", brackets, TTextEncoding::teUtf8));
        ASSERT_TRUE(files.Commit());
        std::string bytes;
        for (const auto& entry : fs::directory_iterator(target / "Distributions"))
            if (entry.path().filename().string().starts_with("7#") && entry.path().extension() == ".txt")
                bytes = ReadBytes(entry.path());
        const std::string name = brackets ? "[A]\t[]" : "A\t";
        EXPECT_NE(bytes.find("Item\tCaption1\t"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("\tAttribute\tFactor\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(name), std::string::npos) << bytes;
        // The attribute has its brackets in both rounds; the switch affects item and captions.
        EXPECT_NE(bytes.find("\t[Size].[L]\t2\r\n"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find(brackets ? "[B]\t[]\t[Bee]\t" : "B\t\tBee\t"), std::string::npos) << bytes;
    }
}

}  // namespace
}  // namespace molvex

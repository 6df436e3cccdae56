/*
 * Takes the trees of a dimension through disk and back. The first database saves its trees, and a
 * second one loads them from the same directory, so that the content of the two can be compared.
 * Other tests read a saved file value by value, or write files by hand to stand for older
 * versions, unknown sections and damage. Two more cover a failed save and the text export. A test
 * must save before it loads, since the second database knows nothing but the files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "support/FaultFileSystem.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Answer;
using test::Rows;
using L = TTreeList;

// Binary mode keeps the line ends as they are on disk, which the text export test relies on. A
// file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The dimension has its items but no tree, so each test starts from its own. Region and the first
// tree both have the number 1000, which is why file names such as 1000_1000.tdat are written out
// in the tests.
class TreeFileTest : public test::TreeTest {
protected:
    TreeFileTest() : TreeTest("TreeFileTest") { AddItems({u"North", u"South", u"East"}); }

    // The folder holds one list file for a dimension, named by its number, and one file for a
    // tree, named by the numbers of dimension and tree.
    fs::path Folder() const { return Db.Dir / "Trees"; }
    void Save() {
        // A failed ASSERT leaves this helper but not the test that called it.
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Answer(*command);
    }
    // A new database over the directory of the first, loaded.
    std::unique_ptr<test::TModelDatabase> Load(bool expectLoaded = true, std::string* answer = nullptr) {
        auto copy = std::make_unique<test::TModelDatabase>("TreeFileCopy");
        // The directory must be set before the load, or the copy would look in its own.
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        // A test of a damaged file passes false here and reads the error through the answer
        // pointer. What did load stays in the returned copy.
        EXPECT_EQ(copy->Database->LoadFile(*command), expectLoaded) << Answer(*command);
        if (answer) *answer = Answer(*command);
        return copy;
    }
    // The result points into the given database, so the caller must keep that database alive while
    // using it.
    static TDimension& RegionOf(const test::TModelDatabase& db) {
        return static_cast<TDimension&>(*db.Dimensions().FindNameHashIdentifier(u"Region"));
    }
    // Gives null when no tree has the name, which the callers check where the load itself is in
    // question.
    static const TTree* TreeOf(const test::TModelDatabase& db, const char16_t* name) {
        return static_cast<const TTree*>(RegionOf(db).Trees().FindNameHashIdentifier(name));
    }
    // Every field of every row of the tree, and the trees' records.
    static std::string Content(const test::TModelDatabase& db, const char16_t* tree) {
        auto rows = db.Command({u"Dimension=Region", TString(u"Tree=") + tree}, test::TreeRowFields(true));
        test::RunTrees(db.Dimensions(), &ShowTreeItemsDeclaration, *rows, false);
        auto trees = db.Command({u"Dimension=Region"}, test::TreeFields());
        test::RunTrees(db.Dimensions(), &ShowTreesDeclaration, *trees, false);
        // The second part lists the trees of the whole dimension, so two contents are equal only
        // if the other trees came back as well.
        return test::Records(*rows) + test::Records(*trees);
    }
};

// Reads the values of an object file in the order a test expects them.
class TValueReader {
public:
    explicit TValueReader(const fs::path& path) {
        TString error;
        FFile = FileSystem().NewReadableFile(Utf8ToStr(path.string()), error);
        EXPECT_NE(FFile, nullptr) << StrToUtf8(error);
        if (FFile) FReader = std::make_unique<TFileReader>(*FFile);
    }
    // Joins the values with bars, so that empty ones can be counted: three empty strings read as
    // "||".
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
    // The reads above do not report an error themselves, so a test asks here once, after its last
    // value.
    bool Failed() const { return FReader->Failed(); }

private:
    // The reader works on this file and is declared after it, so it is destroyed first and never
    // outlives the file.
    std::unique_ptr<TReadableFile> FFile;
    std::unique_ptr<TFileReader> FReader;
};

TEST_F(TreeFileTest, ATreeOfItsTopAloneIsWrittenWithItsSections) {
    CreateTree({u"Tree=Sales", u"Caption1=c1", u"Caption10=c10", u"AddNewItems=True"});
    Save();
    const std::string region = std::to_string(Region.Number());
    TValueReader list(Folder() / (region + "_List.tdat"));
    // The file begins with its version. Then come the section name, the number of trees, a number
    // and a name for each tree, and the closing End.
    EXPECT_EQ(list.Integer(), 20);
    EXPECT_EQ(list.Strings(1), "Trees");
    EXPECT_EQ(list.Integer(), 1);
    EXPECT_EQ(list.Integer(), 1000);
    EXPECT_EQ(list.Strings(2), "Sales|End");

    TValueReader tree(Folder() / (region + "_1000.tdat"));
    EXPECT_EQ(tree.Integer(), 20);
    // The section name and all ten captions make eleven strings; the eight unset captions between
    // c1 and c10 are written as empty ones.
    EXPECT_EQ(tree.Strings(11), "Captions|c1|||||||||c10");
    EXPECT_EQ(tree.Strings(1), "AddNewItems");
    EXPECT_TRUE(tree.Boolean());
    EXPECT_EQ(tree.Strings(1), "Default");
    // Default was not asked for in the command, but a tree that stands alone is the default.
    EXPECT_TRUE(tree.Boolean());
    // The section name, the kind of the node, its name and ten captions make thirteen strings. The
    // top has no name and no captions, so eleven of them are empty.
    EXPECT_EQ(tree.Strings(13), "Tree|Sum|||||||||||");
    // After the strings come the factor, the invisible flag, then KPI text, builder and builder
    // sort, and last the number of children, here none.
    EXPECT_EQ(tree.Double(), 1.0);
    EXPECT_FALSE(tree.Boolean());
    EXPECT_EQ(tree.Strings(3), "||");
    EXPECT_EQ(tree.Integer(), 0);
    EXPECT_EQ(tree.Strings(1), "End");
    EXPECT_FALSE(tree.Failed());

    // A dimension without trees keeps a list of none.
    TValueReader empty(Folder() / (std::to_string(Db.Dimensions().DayDimension()->Number()) + "_List.tdat"));
    EXPECT_EQ(empty.Integer(), 20);
    EXPECT_EQ(empty.Strings(1), "Trees");
    EXPECT_EQ(empty.Integer(), 0);
    EXPECT_EQ(empty.Strings(1), "End");

    auto copy = Load();
    const TTree* loaded = TreeOf(*copy, u"Sales");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Counters(*loaded), "1/0/0");
    EXPECT_EQ(Content(*copy, u"Sales"), Content(Db, u"Sales"));
}

TEST_F(TreeFileTest, AFullTreeComesBackWhole) {
    // Plan is created first and takes the number 1000, so Sales is 1001.
    CreateTree({u"Tree=Plan"});
    CreateTree({u"Tree=Sales", u"Caption2=Turnover", u"Default=True", u"Builder=StrStarts(\"N\", Name())",
                u"BuilderSort=Caption1,Name"});
    CreateSum(u"Sales", u"Top", u"Europe",
              {u"Factor=0.5", u"Caption1=EU", u"Caption10=ten", u"Kpi=Sum(\"West\")",
               u"Builder=StrStarts(\"S\", Name())", u"BuilderSort=Caption3"});
    CreateSum(u"Sales", u"Europe", u"West", {u"Invisible=True", u"Factor=-2"});
    CreateItems(u"Sales", u"West", u"[South].[3].[True],North");
    CreateItems(u"Sales", u"Europe", u"[East].[1E20]");
    CreateItems(u"Sales", u"Top", u"North");
    CreateItems(u"Plan", u"Top", u"East");
    Save();
    EXPECT_TRUE(fs::exists(Folder() / "1000_1000.tdat"));
    EXPECT_TRUE(fs::exists(Folder() / "1000_1001.tdat"));
    // A tree is written under the .temp name first; after a good save that name must be gone.
    EXPECT_FALSE(fs::exists(Folder() / "1000_1001.temp"));

    auto copy = Load();
    for (const char16_t* tree : {u"Sales", u"Plan"})
        EXPECT_EQ(Content(*copy, tree), Content(Db, tree)) << StrToUtf8(tree);
    const TTree& sales = *TreeOf(*copy, u"Sales");
    // The top, Europe and West are three sums. North is placed twice and counts twice, which makes
    // four items, and those under West are on level 3.
    EXPECT_EQ(Counters(sales), "3/4/3");
    EXPECT_TRUE(sales.Default());
    EXPECT_FALSE(TreeOf(*copy, u"Plan")->Default());
    const TTreeSum& europe = *sales.FindSum(u"Europe");
    EXPECT_EQ(europe.Kpi(), u"Sum(\"West\")");
    EXPECT_EQ(europe.Caption(9), u"ten");
    EXPECT_EQ(europe.BuilderSort(), TTreeBuilderSortArray{TTreeBuilderSort::tbCaption3});
    EXPECT_TRUE(sales.FindSum(u"West")->Invisible());
    // The tree factor is not taken on trust from one value: Europe 0.5 * West -2 * South 3 = -3.
    EXPECT_EQ(sales.FindItem(u"South")->TreeFactor(), -3.0);
    EXPECT_TRUE(sales.FindItem(u"South")->Invisible());
    // Builder and sort given to the tree are kept by its top, in the order in which they were
    // given.
    EXPECT_EQ(sales.Top().BuilderSort(),
              (TTreeBuilderSortArray{TTreeBuilderSort::tbCaption1, TTreeBuilderSort::tbName}));
    EXPECT_TRUE(sales.HasKpi());

    // A deleted tree's file goes with the next save; the new tree takes the freed number.
    Ok(&L::DeleteTree, {u"Tree=Plan"});
    Save();
    EXPECT_FALSE(fs::exists(Folder() / "1000_1000.tdat"));
    EXPECT_EQ(CreateTree({u"Tree=Again"}).Number(), 1000);
}

// Older files hold fewer values per sum and item; unknown sections and items no longer in the
// dimension are passed over.
TEST_F(TreeFileTest, OlderVersionsUnknownSectionsAndLostItems) {
    // This save supplies the dimension and its items to the copy. The list file and the tree file
    // are then written by hand over it.
    Save();
    const int32_t north = Item(u"North").Number();
    // Version 8 has no invisible flag, so both nodes read as visible although the later versions
    // write true. The builder appears from 17 on. Versions 16 and 18 also carry the old KPI data,
    // which must be read past exactly, or the values behind it would be taken for others.
    struct TCase {
        int32_t Version;
        std::string Expected;
    } const cases[] = {
        {8, "1:S:1:false:|2:North:2:false:"},
        {16, "1:S:1:true:|2:North:2:true:"},
        {18, "1:S:1:true:StrStarts(\"x\", Name())|2:North:2:true:"},
        {20, "1:S:1:true:StrStarts(\"x\", Name())|2:North:2:true:"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        test::WriteObjectFile(Folder() / "1000_List.tdat", [](TFileWriter& writer) {
            writer.WriteString(u"Trees");
            writer.WriteInteger(int32_t(1));
            writer.WriteInteger(int32_t(1000));
            writer.WriteString(u"Old");
            writer.WriteString(u"End");
        });
        // Writes one sum with the values its version knows, in file order. The children are not
        // nested by marks: the number at the end says how many of the following nodes belong to
        // the sum.
        const auto sum = [&](TFileWriter& writer, const char16_t* name, int32_t children) {
            writer.WriteString(u"Sum");
            writer.WriteString(name);
            for (int i = 0; i < 10; ++i) writer.WriteString(u"");
            writer.WriteDouble(1.0);
            // This flag exists from version 9 on, for sums and items alike.
            if (c.Version >= 9) writer.WriteBoolean(true);
            if (c.Version >= 15 && c.Version <= 19) {
                // The obsolete KPI data: present, one entry in each of two lists, a text.
                writer.WriteBoolean(true);
                for (int list = 0; list < 2; ++list) {
                    writer.WriteInteger(int32_t(1));
                    writer.WriteString(u"a");
                    writer.WriteString(u"b");
                    writer.WriteDouble(1.0);
                }
                writer.WriteString(u"text");
            }
            // From version 20 on the KPI is a single text in the place of the old lists.
            if (c.Version >= 20) writer.WriteString(u"");
            if (c.Version >= 17) {
                writer.WriteString(u"StrStarts(\"x\", Name())");
                // Nothing is not a sort name; the check after the load expects Name alone to
                // remain.
                writer.WriteString(u"Name,Nothing");
            }
            writer.WriteInteger(children);
        };
        // An item is stored by its number in the dimension and not by its name, which is how it
        // can point to an item that no longer exists.
        const auto item = [&](TFileWriter& writer, int32_t number, double factor) {
            writer.WriteString(u"Item");
            writer.WriteInteger(number);
            writer.WriteDouble(factor);
            if (c.Version >= 9) writer.WriteBoolean(true);
        };
        test::WriteObjectFile(
            Folder() / "1000_1000.tdat",
            [&](TFileWriter& writer) {
                writer.WriteString(u"Default");
                writer.WriteBoolean(false);
                // A section name the reader does not know, with no values behind it. Reading must
                // go on with the next name, Tree.
                writer.WriteString(u"Later");
                writer.WriteString(u"Tree");
                sum(writer, u"", 1);
                sum(writer, u"S", 2);
                // The dimension has no item 9999. Its factor and flag still have to be read,
                // otherwise North behind it would start at the wrong place.
                item(writer, 9999, 5);
                item(writer, north, 2);
                writer.WriteString(u"End");
            },
            c.Version);
        auto copy = Load();
        auto rows = copy->Command({u"Dimension=Region", u"Tree=Old"}, test::TreeRowFields(true));
        test::RunTrees(copy->Dimensions(), &ShowTreeItemsDeclaration, *rows, false);
        // Level, Name, Factor, Invisible, Builder.
        EXPECT_EQ(Rows(*rows, {0, 2, 14, 16, 18}), c.Expected);
        const TTree& old = *TreeOf(*copy, u"Old");
        // The sum announced two children and one was dropped, so the counter shows a single item
        // under the top and S.
        EXPECT_EQ(Counters(old), "2/1/2");
        // The only tree becomes the default; the unknown sort name is left out.
        EXPECT_TRUE(old.Default());
        if (c.Version >= 17) {
            EXPECT_EQ(old.FindSum(u"S")->BuilderSort(), TTreeBuilderSortArray{TTreeBuilderSort::tbName});
        }
    }
}

TEST_F(TreeFileTest, TheListFileDecidesWhatIsLoaded) {
    Save();
    // A tree numbered below 1000 is fixed: it is loaded, shown and refused for deletion.
    test::WriteObjectFile(Folder() / "1000_List.tdat", [](TFileWriter& writer) {
        writer.WriteString(u"Trees");
        // The last of the three entries has the name of the first in another case, and it is this
        // later entry that gives way.
        writer.WriteInteger(int32_t(3));
        writer.WriteInteger(int32_t(500));
        writer.WriteString(u"Fixed");
        writer.WriteInteger(int32_t(1000));
        writer.WriteString(u"Second");
        writer.WriteInteger(int32_t(1001));
        writer.WriteString(u"fixed");
        writer.WriteString(u"End");
    });
    // The file of Second exists but cannot be read as a tree. No file is written for the trees 500
    // and 1001.
    std::ofstream(Folder() / "1000_1000.tdat") << "damaged";
    std::string answer;
    auto copy = Load(false, &answer);
    // The text before the first bar is the error itself; what follows tells which tree it was, and
    // the next line looks for its number and name.
    EXPECT_EQ(answer.substr(0, answer.find('|')), "Error: Reading file.");
    EXPECT_NE(answer.find("|Number=1000|Name=Second|"), std::string::npos) << answer;
    // The first stays loaded; the entry of a taken name is dropped.
    EXPECT_EQ(RegionOf(*copy).Trees().Count(), 2u);
    ASSERT_NE(TreeOf(*copy, u"Fixed"), nullptr);
    EXPECT_TRUE(TreeOf(*copy, u"Fixed")->IsFixed());

    // With the damaged file gone the load succeeds: a tree named in the list may be without a
    // file, but not with an unreadable one.
    fs::remove(Folder() / "1000_1000.tdat");
    auto good = Load();
    auto drop = good->Command({u"Dimension=Region", u"Tree=Second,Fixed"});
    test::RunTrees(good->Dimensions(), &TTreeList::DeleteTree, *drop);
    // Second could be deleted, but Fixed in the same list refuses the command, and both trees
    // remain.
    EXPECT_EQ(Answer(*drop), "Error: Fixed.|Tree=Fixed");
    EXPECT_EQ(RegionOf(*good).Trees().Count(), 2u);
    // The default by the rule: the first name.
    auto clear = good->Command({u"Dimension=Region", u"Tree=<Default>"});
    test::RunTrees(good->Dimensions(), &TTreeList::ClearTree, *clear);
    EXPECT_EQ(Answer(*clear), "Error: Fixed.|Tree=Fixed");
}

// A save that cannot write a tree's file fails and leaves the files of the last save.
TEST_F(TreeFileTest, AFailedWriteKeepsThePreviousFile) {
    CreateTree({u"Tree=Sales"});
    CreateItems(u"Sales", u"Top", u"North");
    Save();
    // The bytes of the good save are kept for comparison, before the tree in memory gets a second
    // item.
    const std::string before = ReadBytes(Folder() / "1000_1000.tdat");
    CreateItems(u"Sales", u"Top", u"South");
    auto faults = std::make_shared<test::TFaultFileSystem>();
    // Creation of the temporary file fails, so the save stops before the real file of the tree is
    // touched.
    faults->SetFailCreateOf(u"1000_1000.temp");
    {
        // The faulty file system is in force for this block alone; the checks after it read with
        // the normal one.
        test::TFileSystemScope scope(faults);
        auto command = Db.Command({});
        EXPECT_FALSE(Db.Database->SaveFile(*command));
        EXPECT_EQ(StrToUtf8(command->Output()[0]), "Error: Writing file.");
        // The answer names the tree whose file could not be written.
        EXPECT_EQ(command->Output().ValueByName(u"Name"), u"Sales");
    }
    EXPECT_EQ(ReadBytes(Folder() / "1000_1000.tdat"), before);
    // The file still holds North alone, while the tree in memory has two items. The loaded copy
    // lives until the end of this statement, long enough for the tree to be read.
    EXPECT_EQ(Counters(*TreeOf(*Load(), u"Sales")), "1/1/1");
}

TEST_F(TreeFileTest, TheTextExportWritesTheHierarchy) {
    CreateTree({u"Tree=Sales"});
    CreateSum(u"Sales", u"Top", u"Europe", {u"Factor=0.5", u"Caption1=EU"});
    // The attribute belongs to the item of the dimension, and the export shows it in the row of
    // the tree item as [Code].[N].
    Item(u"North").AddAttribute(u"Code", u"N");
    CreateItems(u"Sales", u"Europe", u"[North].[2].[True]");
    // The export goes to a directory of its own, apart from the database files, and is removed at
    // the end.
    const fs::path target = test::MakeTempDir("TreeFileText");
    auto command = Db.Command({u"DIRECTORY=" + Utf8ToStr(target.string())});
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(target.string())}, *command)) << Answer(*command);
    // The file name joins number and name of the dimension with number and name of the tree.
    const std::string text = ReadBytes(target / "Trees" / "1000#Region_1000#Sales.txt");
    EXPECT_NE(text.find("Kind\tItem\tParent\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\t"
                        "Caption8\tCaption9\tCaption10\tAttribute\tFactor\tInvisible\r\n"),
              std::string::npos)
        << text;
    // Names and captions stand in brackets, an empty caption as []. The attribute of a sum stays
    // blank, without brackets, and factor and flag are written plain.
    EXPECT_NE(text.find("[SUM]\t[Europe]\t[<Top>]\t[EU]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t\t0.5\tFalse\r\n"),
              std::string::npos)
        << text;
    // The parent column carries the hierarchy: North names Europe, and Europe names the top.
    EXPECT_NE(text.find("[ITEM]\t[North]\t[Europe]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[Code].[N]\t2\tTrue\r\n"),
              std::string::npos)
        << text;
    fs::remove_all(target);
}

}  // namespace
}  // namespace molvex

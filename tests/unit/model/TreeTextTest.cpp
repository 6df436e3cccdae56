#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "command/UtilImportExport.h"
#include "foundation/UtilAttribute.h"
#include "model/trees/TreeExport.h"
#include "model/trees/TreeImport.h"
#include "model/trees/UtilTreeBuilder.h"
#include "security/UserPermissionList.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex::test {
namespace {

namespace fs = std::filesystem;

const std::string kBom = "\xEF\xBB\xBF";

// The output lines joined by "|", then " / " and the statistic lines when there are any.
std::string Said(const TDataCommand& command) {
    std::string answer = StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
    if (!command.Statistic().Empty())
        answer += " / " + StrToUtf8(StrJoin(command.Statistic().Lines(), u"|", false, false, false));
    return answer;
}

// Kind, Item and Parent in the first three columns, then Factor, Invisible, Kpi, Builder and
// BuilderSort.
TTreeImportOptions RowLayout() {
    TTreeImportOptions options;
    options.Kind = 0;
    options.Item = 1;
    options.Parent = 2;
    options.Factor = 3;
    options.Invisible = 4;
    options.Kpi = 5;
    options.Builder = 6;
    options.BuilderSort = 7;
    return options;
}

// Every column of a default export, as its header names them.
TTreeImportOptions ExportLayout() {
    TTreeImportOptions options;
    options.Kind = 0;
    options.Item = 1;
    options.Parent = 2;
    for (size_t c = 0; c < 10; ++c) options.Captions[c] = static_cast<int32_t>(c) + 3;
    options.Attribute = 13;
    options.Factor = 14;
    options.Invisible = 15;
    options.Kpi = 16;
    options.Builder = 17;
    options.BuilderSort = 18;
    options.Headers = 1;
    return options;
}

// Region's items North, South, East and West. The tree Sales: Europe (captions EU and Europa,
// factor 2, a KPI, a builder with its sort) holds North (factor 0.5) and the invisible Nordic,
// which holds North again; East stands under the top.
class TreeTextTest : public TreeTest {
protected:
    TreeTextTest() : TreeTest("TreeTextTest") {
        fs::create_directories(Db.Dir / "Files");
        AddItems({u"North", u"South", u"East", u"West"});
        Item(u"North").SetCaptions({u"Nord"});
        Item(u"North").ReplaceAttributes({{u"Size", u"L"}});
    }

    void BuildSales() {
        CreateTree({u"Tree=Sales"});
        CreateSum(u"Sales", u"Top", u"Europe",
                  {u"Caption1=EU", u"Caption2=Europa", u"Factor=2", u"Kpi=Sum(\"North\")",
                   u"Builder=StrStarts(\"N\", Name())", u"BuilderSort=Caption1,Name"});
        CreateItems(u"Sales", u"Europe", u"[North].[0.5]");
        CreateSum(u"Sales", u"Europe", u"Nordic", {u"Invisible=True"});
        CreateItems(u"Sales", u"Nordic", u"North");
        CreateItems(u"Sales", u"Top", u"East");
    }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(Db.Dir / "Files" / name, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Db.Dir / "Files" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string Export(const char16_t* tree, TTreeExportOptions options, TUser* user = nullptr) {
        auto command = Db.Command({u"Dimension=Region", u"Tree=" + TString(tree)}, {}, user);
        test::OnTrees(Dimensions(), *command, false, [&](TTreeList& trees) {
            TTree* found;
            if (trees.ParseObject(*command, false, found)) TTreeExport(*found, options).Export(*command);
        });
        return Said(*command);
    }
    std::string Import(const char16_t* tree, const TTreeImportOptions& options, TUser* user = nullptr) {
        auto command = Db.Command({u"Dimension=Region", u"Tree=" + TString(tree)}, {}, user);
        test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) {
            TTree* found;
            if (trees.ParseObject(*command, true, found)) TTreeImport(*found, options).ImportFile(*command);
        });
        return Said(*command);
    }
    // The rows given, written to a file first.
    std::string Import(const char16_t* tree, const std::string& rows, TTreeImportOptions options) {
        WriteFile("rows.txt", rows);
        options.File = u"rows.txt";
        return Import(tree, options);
    }
    std::string SetTreeItems(const TSetTreeItemsOptions& options) {
        auto command = Db.Command({u"Dimension=Region"});
        test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) { trees.SetTreeItems(options, *command); });
        return Said(*command);
    }

    // Every node depth first: level, kind, name, captions, factor, tree factor, flag, KPI, builder
    // and sort, and the counters at the end.
    static std::string Dump(const TTree& tree) {
        std::string out;
        const auto texts = [](const TIdentifier& object) {
            std::string text;
            for (size_t c = 0; c < 10; ++c)
                if (!object.Caption(c).empty())
                    text += ":c" + std::to_string(c + 1) + "=" + StrToUtf8(object.Caption(c));
            return text;
        };
        tree.Walk(
            tree.Top(),
            [&](const TTreeSum& sum, int32_t level) {
                out += std::to_string(level) + " S " + StrToUtf8(sum.Name()) + texts(sum) + " " +
                       StrToUtf8(FloatToStr(sum.Factor())) + "/" + StrToUtf8(FloatToStr(sum.TreeFactor())) +
                       (sum.Invisible() ? " inv" : "") + " {" + StrToUtf8(sum.Kpi()) + "} {" +
                       StrToUtf8(sum.Builder()) + "} {" + StrToUtf8(TreeBuilderSortToText(sum.BuilderSort())) + "}|";
                return true;
            },
            [&](const TTreeItem& treeItem, int32_t level) {
                out += std::to_string(level) + " I " + StrToUtf8(treeItem.Item()->Name()) + " " +
                       StrToUtf8(FloatToStr(treeItem.Factor())) + "/" + StrToUtf8(FloatToStr(treeItem.TreeFactor())) +
                       (treeItem.Invisible() ? " inv" : "") + "|";
            });
        return out + Counters(tree);
    }
};

TEST_F(TreeTextTest, ExportWithDefaultsWritesEveryColumnDepthFirst) {
    BuildSales();
    TTreeExportOptions options;
    options.File = u"sales.txt";
    EXPECT_EQ(Export(u"Sales", options), "OK / Records=5");
    const std::string empty9 = "\t[]\t[]\t[]\t[]\t[]\t[]\t[]\t[]";
    EXPECT_EQ(ReadFile("sales.txt"),
              kBom +
                  "Kind\tItem\tParent\tCaption1\tCaption2\tCaption3\tCaption4\tCaption5\tCaption6\tCaption7\tCaption8\t"
                  "Caption9\tCaption10\tAttribute\tFactor\tInvisible\tKpi\tBuilder\tBuilderSort\r\n"
                  "[SUM]\t[Europe]\t[<Top>]\t[EU]\t[Europa]" +
                  empty9 +
                  "\t\t2\tFalse\tSum(\"North\")\tStrStarts(\"N\", Name())\t[Caption1,Name]\r\n"
                  "[ITEM]\t[North]\t[Europe]\t[Nord]\t[]" +
                  empty9 +
                  "\t[Size].[L]\t0.5\tFalse\t\t\t[]\r\n"
                  "[SUM]\t[Nordic]\t[Europe]\t[]\t[]" +
                  empty9 +
                  "\t\t1\tTrue\t\t\t[]\r\n"
                  "[ITEM]\t[North]\t[Nordic]\t[Nord]\t[]" +
                  empty9 +
                  "\t[Size].[L]\t1\tFalse\t\t\t[]\r\n"
                  "[ITEM]\t[East]\t[<Top>]\t[]\t[]" +
                  empty9 + "\t\t1\tFalse\t\t\t[]\r\n");
}

TEST_F(TreeTextTest, ExportOptionsShapeTheFields) {
    BuildSales();
    TTreeExportOptions options;
    options.File = u"sales.txt";
    options.Quoted = true;
    options.Brackets = false;
    options.DecimalSeparator = u',';
    options.Top = u"ROOT";
    options.Captions.fill(false);
    options.Attribute = false;
    options.Kpi = false;
    options.FieldSeparator = u';';
    options.MaxRecords = 2;
    EXPECT_EQ(Export(u"Sales", options), "OK / Records=2");
    EXPECT_EQ(ReadFile("sales.txt"), kBom +
                                         "\"Kind\";\"Item\";\"Parent\";\"Factor\";\"Invisible\";\"Builder\";"
                                         "\"BuilderSort\"\r\n"
                                         "\"SUM\";\"Europe\";\"ROOT\";2;False;\"StrStarts(\"\"N\"\", Name())\";"
                                         "\"Caption1,Name\"\r\n"
                                         "\"ITEM\";\"North\";\"Europe\";0,5;False;\"\";\"\"\r\n");
}

// The brackets go, the sums' captions, factors, flags, KPIs, builders and sorts come back, and the
// "[]" sort of an item row is not read.
TEST_F(TreeTextTest, ExportedTreeImportedIntoAnEmptyTreeIsTheSame) {
    BuildSales();
    CreateSum(u"Sales", u"Top", u"Deep", {u"Factor=-1.5"});
    CreateSum(u"Sales", u"Deep", u"Deeper");
    CreateItems(u"Sales", u"Deeper", u"[West].[3].[True],South");
    TTreeExportOptions exportTo;
    exportTo.File = u"sales.txt";
    ASSERT_EQ(Export(u"Sales", exportTo), "OK / Records=9");
    TTree& copy = CreateTree({u"Tree=Copy"});
    TTreeImportOptions options = ExportLayout();
    options.File = u"sales.txt";
    EXPECT_EQ(Import(u"Copy", options), "OK / Records=9|Errors=0");
    EXPECT_EQ(Dump(copy), Dump(Tree(u"Sales")));
}

// Factors that 15 digits would not give back leave in an export and come back exactly.
TEST_F(TreeTextTest, ExportedFactorsImportAsTheSameDoubles) {
    CreateTree({u"Tree=Sales"});
    CreateSum(u"Sales", u"Top", u"Third", {u"Factor=0.33333333333333331"});
    CreateSum(u"Sales", u"Top", u"Largest", {u"Factor=1.7976931348623157E308"});
    CreateItems(u"Sales", u"Third", u"[North].[0.30000000000000004],[South].[4.9406564584124654E-324]");
    CreateItems(u"Sales", u"Top", u"[East].[-1.7976931348623157E308]");
    TTreeExportOptions exportTo;
    exportTo.File = u"factors.txt";
    ASSERT_EQ(Export(u"Sales", exportTo), "OK / Records=5");
    TTree& copy = CreateTree({u"Tree=Copy"});
    TTreeImportOptions options = ExportLayout();
    options.File = u"factors.txt";
    ASSERT_EQ(Import(u"Copy", options), "OK / Records=5|Errors=0");
    const auto factors = [](const TTree& tree) {
        std::vector<double> all;
        tree.Walk(
            tree.Top(),
            [&](const TTreeSum& sum, int32_t) {
                all.push_back(sum.Factor());
                return true;
            },
            [&](const TTreeItem& treeItem, int32_t) { all.push_back(treeItem.Factor()); });
        return all;
    };
    const std::vector<double> expected = {0.33333333333333331, 0.30000000000000004, 4.9406564584124654E-324,
                                          1.7976931348623157E308, -1.7976931348623157E308};
    EXPECT_EQ(factors(Tree(u"Sales")), expected);
    EXPECT_EQ(factors(copy), expected);
}

TEST_F(TreeTextTest, RowErrorsNameTheirValueAndTheRow) {
    BuildSales();
    TString builderError;
    CheckTreeBuilderError(u"Name(", builderError);
    struct TCase {
        const char* Rows;
        const char* Answer;
    } cases[] = {
        {"Sum\tB\tA\nSum\tA\t<Top>\n", "Error: Invalid parent.|Parent=A|Line=1||Sum->B->A"},
        {"Thing\tA\t<Top>\n", "Error: Invalid tree kind.|TreeKind=THING"},
        {"Sum\tA\t<Top>\t1,5\n", "Error: Invalid factor.|Factor=1,5|Line=1||Sum->A-><Top>->1,5"},
        {"Sum\tA\t<Top>\t1\tmaybe\n", "Error: Invalid invisible.|Invisible=maybe|Line=1||Sum->A-><Top>->1->maybe"},
        {"Item\tNorth\t<Top>\t1\tF\tSum(\"North\")\n",
         "Error: Items with kpis are not allowed.|Kpi=Sum(\"North\")|Line=1||Item->North-><Top>->1->F->Sum(\"North\")"},
        {"Sum\tA\t<Top>\t\t\tSum(\n", "Error: Invalid kpi.|Kpi=Sum(|Line=1||Sum->A-><Top>->->->Sum("},
        {"Sum\tA\t<Top>\t\t\t\tName(\n", nullptr},
        {"Sum\tA\t<Top>\t\t\t\t\tName,Colour\n",
         "Error: Invalid builder sort.|Sort=Name,Colour|Error=Colour|Line=1||Sum->A-><Top>->->->->->Name,Colour"},
        {"Item\tFar\t<Top>\n", "Error: Item not found.|Item=Far|Line=1||Item->Far-><Top>"},
        {"Sum\tA\t<Top>\nSum\tB\t<Top>\nSum\tA\t[B]\n",
         "Error: Sum already exists.|Sum=A|Old Parent=<Top>|New Parent=B|Line=3||Sum->A->[B]"},
        {"Sum\t\t<Top>\n", "Error: Empty Sum."},
    };
    const std::string before = Dump(Tree(u"Sales"));
    for (const TCase& c : cases) {
        const TTreeImportOptions options = RowLayout();
        const std::string expected = c.Answer
                                         ? c.Answer
                                         : "Error: Invalid builder.|Builder=Name(|Error=" + StrToUtf8(builderError) +
                                               "|Line=1||Sum->A-><Top>->->->->Name(";
        EXPECT_EQ(Import(u"Sales", c.Rows, options), expected) << c.Rows;
        EXPECT_EQ(Dump(Tree(u"Sales")), before) << c.Rows;
    }
    TTreeImportOptions strict = RowLayout();
    strict.Adjust = false;
    EXPECT_EQ(Import(u"Sales", "Item\t[a=b]\t<Top>\n", strict), "Error: Char is reserved: = [ ]|Item=a=b");
    // Without Clear the rows extend the tree, whose sums are taken already.
    TTreeImportOptions extend = RowLayout();
    extend.Clear = false;
    EXPECT_EQ(Import(u"Sales", "Sum\tEurope\t<Top>\n", extend),
              "Error: Sum already exists.|Sum=Europe|Line=1||Sum->Europe-><Top>");
}

TEST_F(TreeTextTest, FactorsFollowTheSeparatorsAndDefaults) {
    CreateTree({u"Tree=Sales"});
    const std::string rows = "Item\tNorth\t<Top>\t1,5\nItem\tSouth\t<Top>\t\nItem\tEast\t<Top>\t12-\n";
    TTreeImportOptions comma = RowLayout();
    comma.DecimalSeparator = u',';
    EXPECT_EQ(Import(u"Sales", rows, comma), "OK / Records=3|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 I North 1.5/1.5|1 I South 0/0|1 I East -12/-12|1/3/1");
    TTreeImportOptions thousands = RowLayout();
    thousands.ThousandSeparator = u',';
    EXPECT_EQ(Import(u"Sales", "Item\tNorth\t<Top>\t1,000.5\n", thousands), "OK / Records=1|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 I North 1000.5/1000.5|1/1/1");
    TTreeImportOptions noFactor = RowLayout();
    noFactor.Factor = -1;
    EXPECT_EQ(Import(u"Sales", "Item\tNorth\t<Top>\t7\n", noFactor), "OK / Records=1|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 I North 1/1|1/1/1");
}

TEST_F(TreeTextTest, EqualKindWordsAreRefusedBeforeAnyRow) {
    CreateTree({u"Tree=Sales"});
    TTreeImportOptions options = RowLayout();
    options.SumText = u" item ";
    EXPECT_EQ(Import(u"Sales", "Item\tNorth\t<Top>\n", options),
              "Error: Item text and sum text equal.|ItemText=Item|SumText= item ");
}

// Rows that list an item twice under one parent place it once; under two parents, twice. With
// Clear a sum named again under its parent is taken as it is.
TEST_F(TreeTextTest, RepeatedRowsAndKindWords) {
    CreateTree({u"Tree=Sales"});
    EXPECT_EQ(Import(u"Sales",
                     "Sum\tA\t<top>\t2\nItem\tNorth\tA\nItem\tnorth\tA\nSum\ta\t<Top>\t5\nSum\tB\tA\nItem\tNorth\tB\n",
                     RowLayout()),
              "OK / Records=6|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 S A 2/2 {} {} {}|2 I North 0/0|2 S B 0/0 {} {} {}|3 I North 0/0|3/2/3");
    TTreeImportOptions sums = RowLayout();
    sums.Kind = kColumnSum;
    EXPECT_EQ(Import(u"Sales", "x\tA\t<Top>\ny\tB\tA\n", sums), "OK / Records=2|Errors=0");
    EXPECT_EQ(Counters(Tree(u"Sales")), "3/0/2");
}

TEST_F(TreeTextTest, HeadersAndMaxRecordsCountEveryLine) {
    CreateTree({u"Tree=Sales"});
    TTreeImportOptions options = RowLayout();
    options.Headers = 1;
    options.MaxRecords = 3;
    options.Skip = u"south";
    EXPECT_EQ(Import(u"Sales", "Kind\nItem\tNorth\t<Top>\n\nItem\tSouth\t<Top>\nItem\tEast\t<Top>\n", options),
              "OK / Records=1|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 I North 0/0|1/1/1");
}

// The items a failing import made or changed go back, and with Clear the tree keeps its content.
TEST_F(TreeTextTest, FailingImportLeavesTreeAndDimensionAsTheyWere) {
    BuildSales();
    const std::string before = Dump(Tree(u"Sales"));
    TTreeImportOptions options = RowLayout();
    options.Captions[0] = 8;
    options.CreateItems = true;
    options.EditItems = true;
    EXPECT_EQ(
        Import(u"Sales", "Item\tNew\t<Top>\t\t\t\t\t\tMade\nItem\tNorth\t<Top>\t\t\t\t\t\tChanged\nItem\tX\tNone\n",
               options),
        "Error: Invalid parent.|Parent=None|Line=3||Item->X->None");
    EXPECT_EQ(Dump(Tree(u"Sales")), before);
    EXPECT_EQ(Region.Items().FindItem(u"New"), nullptr);
    EXPECT_EQ(Region.Items().Count(), 4u);
    EXPECT_EQ(Item(u"North").Caption(0), u"Nord");
}

TEST_F(TreeTextTest, CreatedItemsJoinTheDimensionAndTheTreesThatTakeNewItems) {
    CreateTree({u"Tree=Sales", u"AddNewItems=True"});
    CreateTree({u"Tree=Other", u"AddNewItems=True"});
    TTreeImportOptions options = RowLayout();
    options.Factor = -1;
    options.Captions[0] = 8;
    options.CreateItems = true;
    EXPECT_EQ(Import(u"Sales", "Sum\tA\t<Top>\nItem\tNew\tA\t\t\t\t\t\tMade\n", options), "OK / Records=2|Errors=0");
    const TItem& created = Item(u"New");
    EXPECT_EQ(created.Number(), 1004);
    EXPECT_EQ(created.Caption(0), u"Made");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 S A 1/1 {} {} {}|2 I New 1/1|1 I New 1/1|2/2/2");
    EXPECT_EQ(Dump(Tree(u"Other")), "1 I New 1/1|1/1/1");
    EXPECT_EQ(Tree(u"Sales").FindItem(created)->Item(), &created);
}

TEST_F(TreeTextTest, ItemsOfAFixedDimensionAreNeverMade) {
    TModelDatabase& db = Db;
    auto command = db.Command({u"Dimension=Day", u"Tree=Days"}, TreeFields());
    ASSERT_NE(test::CreateTree(Dimensions(), *command), nullptr);
    TTreeImportOptions options = RowLayout();
    WriteFile("rows.txt", "Item\tSomeday\t<Top>\n");
    options.File = u"rows.txt";
    const auto import = [&] {
        auto run = db.Command({u"Dimension=Day", u"Tree=Days"});
        test::OnTrees(Dimensions(), *run, true, [&](TTreeList& trees) {
            TTree* found;
            if (trees.ParseObject(*run, true, found)) TTreeImport(*found, options).ImportFile(*run);
        });
        return Said(*run);
    };
    EXPECT_EQ(import(), "Error: Item not found.|Item=Someday|Line=1||Item->Someday-><Top>");
    options.CreateItems = true;
    EXPECT_EQ(
        import(),
        "Error: Dimension is fixed. Can not create item.|Dimension=Day|Item=Someday|Line=1||Item->Someday-><Top>");
}

// Each bad row counts; the answer puts "OK" before the last one's error, and the tree takes the
// rows that went through.
TEST_F(TreeTextTest, IgnoreErrorsTakesTheGoodRows) {
    BuildSales();
    TTreeImportOptions options = RowLayout();
    options.IgnoreErrors = true;
    EXPECT_EQ(Import(u"Sales", "Item\tFar\t<Top>\nSum\tA\t<Top>\nItem\tNorth\tNone\nItem\tNorth\tA\n", options),
              "OK|Error: Invalid parent.|Parent=None|Line=3||Item->North->None / Records=2|Errors=2");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 S A 0/0 {} {} {}|2 I North 0/0|2/1/2");
}

TEST_F(TreeTextTest, ExportOfARestrictedUserHoldsTheUsersItemsAndEverySum) {
    BuildSales();
    TUser& ann = Db.AddUser(u"Ann");
    Region.UserPermissions()->SetPermission({&ann}, TPermission::pmRead);
    EXPECT_EQ(RunAnswer(&SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=East"}), "OK");
    TTreeExportOptions options;
    options.File = u"ann.txt";
    options.Header = false;
    options.Captions.fill(false);
    options.Attribute = options.Factor = options.Invisible = options.Kpi = options.Builder = options.BuilderSort =
        false;
    options.Brackets = false;
    EXPECT_EQ(Export(u"Sales", options, &ann), "OK / Records=3");
    EXPECT_EQ(ReadFile("ann.txt"), kBom + "SUM\tEurope\t<Top>\r\nSUM\tNordic\tEurope\r\nITEM\tEast\t<Top>\r\n");
}

TEST_F(TreeTextTest, ImportNeedsTheWriteRightOnTheDimension) {
    BuildSales();
    TUser& bob = Db.AddUser(u"Bob");
    Region.UserPermissions()->SetPermission({&bob}, TPermission::pmRead);
    TTreeImportOptions options = RowLayout();
    options.File = u"rows.txt";
    WriteFile("rows.txt", "Item\tNorth\t<Top>\n");
    EXPECT_EQ(Import(u"Sales", options, &bob), "Error: No write permission.|Dimension=Region");
    TSetTreeItemsOptions set;
    set.Tree = u"Sales";
    auto command = Db.Command({u"Dimension=Region"}, {}, &bob);
    test::OnTrees(Dimensions(), *command, true, [&](TTreeList& trees) { trees.SetTreeItems(set, *command); });
    EXPECT_EQ(Said(*command), "Error: No write permission.|Dimension=Region");
    TTreeExportOptions exportTo;
    exportTo.File = u"bob.txt";
    EXPECT_EQ(Export(u"Sales", exportTo, &bob), "OK / Records=5");
}

TEST_F(TreeTextTest, SetTreeItemsReplacesTheContentOnlyWhenEveryRowWentThrough) {
    BuildSales();
    TSetTreeItemsOptions options;
    options.Tree = u"sales";
    options.FieldSeparator = u';';
    // The item's parent comes in a Sum line after it; a Sum line of fewer than 14 parts has the
    // factor 1, one whose factor part is empty the factor 0.
    options.Items = {u"[B];[North];[Nord];[];[];[];[];[];[];[];[];[];;[3]"};
    options.Sums = {u"[<Top>];[A];[All]", u"[A];[B];;;;;;;;;;;;[]"};
    EXPECT_EQ(SetTreeItems(options), "OK / Records=3|Errors=0");
    EXPECT_EQ(Dump(Tree(u"Sales")), "1 S A:c1=All 1/1 {} {} {}|2 S B 0/0 {} {} {}|3 I North 3/0|3/1/3");
    const std::string before = Dump(Tree(u"Sales"));
    options.Sums = {u"[A];[B]", u"[<Top>];[A]"};
    EXPECT_EQ(SetTreeItems(options),
              "Error: Invalid parent.|Parent=A|Line=1||SUM->[A]->[B]->->->->->->->->->->->->1->->->->");
    EXPECT_EQ(Dump(Tree(u"Sales")), before);
    options.Tree = u"<Default>";
    EXPECT_EQ(SetTreeItems(options), "Error: Tree not found.|Tree=<Default>");
}

// A tree that Set Tree Items made for rows that failed is gone again, and the dimension's default
// tree is the one it was (here: none).
TEST_F(TreeTextTest, SetTreeItemsWithCreateKeepsANewTreeOnlyWhenItsRowsWentThrough) {
    TSetTreeItemsOptions options;
    options.Tree = u"New";
    options.Create = true;
    options.Items = {u"[<Top>]\t[Far]"};
    EXPECT_EQ(SetTreeItems(options),
              "Error: Item not found.|Item=Far|Line=1||ITEM->[<Top>]->[Far]->->->->->->->->->->->->1->->->->");
    EXPECT_EQ(Trees().Count(), 0u);
    EXPECT_EQ(Trees().GetDefault(), nullptr);
    options.Create = false;
    EXPECT_EQ(SetTreeItems(options), "Error: Tree not found.|Tree=New");
    options.Create = true;
    options.Items = {u"[<Top>]\t[North]"};
    EXPECT_EQ(SetTreeItems(options), "OK / Records=1|Errors=0");
    EXPECT_EQ(Dump(Tree(u"New")), "1 I North 1/1|1/1/1");
    EXPECT_EQ(Trees().GetDefault(), &Tree(u"New"));
    options.Tree = u"Bad=Name";
    EXPECT_EQ(SetTreeItems(options), "Error: Char is reserved: = [ ]|Tree=Bad=Name");
}

}  // namespace
}  // namespace molvex::test

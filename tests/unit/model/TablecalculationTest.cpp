// Table calculations: their list and object files, the lines a record request's visual is parsed
// from when it names one, and the script lines as Show Tablecalculation Visual splits them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "api/commands/Table/TableRuns.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/tablecalculations/Tablecalculation.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/query/RecordRequest.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

// Holds one database with the dimension Region and the table Sales built on it, which each test
// fills through Add, writes with Save and reads back into a second database with Load. Region is a
// member, so it exists before the constructor body runs the create command that names it in
// DIMENSION=Region.
class TablecalculationTest : public ::testing::Test {
protected:
    TablecalculationTest() {
        auto command = Db.Command({u"TABLE=Sales", u"DIMENSION=Region", u"DOUBLE=Amount"});
        RunCreateTable(*Db.Database, *command);
        Sales = static_cast<TTable*>(Db.Database->Tables().FindNameHashIdentifier(u"Sales"));
        EXPECT_NE(Sales, nullptr) << Lines(command->Output());
    }

    // Fields are set directly on the new object, while a script goes through
    // SetTablecalculationVisual as a command would send it. With no lines that step is skipped, so
    // Add(u"Empty") leaves a calculation without a script.
    TTablecalculation& Add(const char16_t* name, TStringList fields = {}, TStringList lines = {}) {
        auto command = Db.Command({TString(u"TABLECALCULATION=") + name});
        TTablecalculation* created = Sales->Tablecalculations().CreateTablecalculation({}, *command, false);
        EXPECT_NE(created, nullptr) << Lines(command->Output());
        created->SetFields(std::move(fields));
        if (!lines.empty()) {
            lines.insert(lines.begin(), TString(u"TABLECALCULATION=") + name);
            auto set = Db.Command(std::move(lines));
            created->SetTablecalculationVisual(*set);
            EXPECT_EQ(Lines(set->Output()), "OK");
        }
        return *created;
    }
    // A failed ASSERT returns only from this helper, not from the test that called it.
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    // Points a second database at the directory Db saved to, so whatever it holds came from the
    // files and not from objects in memory. The outcome goes back through the two references
    // instead of being asserted here, because one test expects the load to fail. Anything taken
    // from the copy may be used only while the returned pointer is alive.
    std::unique_ptr<test::TModelDatabase> Load(bool& loaded, std::string& output) {
        auto copy = std::make_unique<test::TModelDatabase>("TablecalculationCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return copy;
    }
    // The lookup result is dereferenced unchecked, so assert that the load succeeded before
    // calling this.
    static TTablecalculationList& List(test::TModelDatabase& db) {
        return static_cast<TTable*>(db.Database->Tables().FindNameHashIdentifier(u"Sales"))->Tablecalculations();
    }
    // The name joins the table's number and the calculation's: table 1 with calculation 2 gives
    // 1_2.tdat.
    fs::path ObjectFile(const TTablecalculation& tablecalculation) const {
        return Db.Dir / "Tablecalculations" /
               (std::to_string(Sales->Number()) + "_" + std::to_string(tablecalculation.Number()) + ".tdat");
    }
    static std::string Joined(const TStringList& lines) { return StrToUtf8(StrJoin(lines, u"|", false, false, false)); }

    // Must stay declared above Region, whose initializer calls it; members are initialized in the
    // order of declaration.
    test::TModelDatabase Db{"TablecalculationTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South");
    TTable* Sales = nullptr;
};

// A script set in any spelling is kept as GROUP=, ITEM= ... lines, whatever a GroupText expanded to;
// each comes back from the files in order, with the fields and the captions.
TEST_F(TablecalculationTest, FieldsCaptionsAndScriptComeBackFromTheirFiles) {
    TTablecalculation& margin =
        Add(u"Margin", {u"Plus", u"Share"}, {u"VisualGroup=Plus", u"VisualGroupText=Add(Field(Amount),1)"});
    // The empty middle caption guards the positions: if it were dropped on the way through the
    // file, "Three" would come back at index 1 and the check of Caption(2) would fail.
    margin.SetCaptions(TCaptionArray{u"One", u"", u"Three"});
    Add(u"Empty");
    // Taken before saving and compared with the reloaded text, so the test needn't spell out what
    // the GroupText expands to.
    const std::string script = Joined(margin.VisualText());
    EXPECT_TRUE(script.starts_with("GROUP=Plus|ITEM=")) << script;
    EXPECT_EQ(script.find("VISUAL"), std::string::npos) << script;
    Save();
    EXPECT_TRUE(fs::exists(Db.Dir / "Tablecalculations" / (std::to_string(Sales->Number()) + "_List.tdat")));

    bool loaded = false;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    TTablecalculationList& list = List(*copy);
    ASSERT_EQ(list.Count(), 2u);
    // Lower case and surrounding blanks still have to find "Margin".
    const TTablecalculation* back = list.FindTablecalculation(u" margin ");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Number(), margin.Number());
    EXPECT_EQ(Joined(back->Fields()), "Plus|Share");
    EXPECT_EQ(Joined(back->VisualText()), script);
    EXPECT_EQ(back->Caption(0), u"One");
    EXPECT_EQ(back->Caption(2), u"Three");
    const TTablecalculation* empty = list.FindTablecalculation(u"Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->Fields().empty());
    EXPECT_TRUE(empty->VisualText().empty());
}

// Without a list file a table has none; without its object file one is there, empty; a damaged
// object file fails the load naming it.
TEST_F(TablecalculationTest, MissingAndDamagedFiles) {
    bool loaded = false;
    std::string output;
    {
        Save();
        auto copy = Load(loaded, output);
        ASSERT_TRUE(loaded) << output;
        EXPECT_EQ(List(*copy).Count(), 0u);
    }
    // Given a field so that finding none after the load shows the fields were kept in the object
    // file alone.
    TTablecalculation& gone = Add(u"Gone", {u"X"});
    TTablecalculation& broken = Add(u"Broken");
    Save();
    // Removed after saving, so the list file still names the calculation and supplies its number.
    fs::remove(ObjectFile(gone));
    {
        auto copy = Load(loaded, output);
        ASSERT_TRUE(loaded) << output;
        const TTablecalculation* back = List(*copy).FindTablecalculation(u"Gone");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Number(), gone.Number());
        EXPECT_TRUE(back->Fields().empty());
    }
    // The count promises three fields but only one string follows, so the reader runs out of data.
    // The file of "Gone" is still absent, which the block above showed to load, so the failure can
    // only come from this one.
    test::WriteObjectFile(ObjectFile(broken), [](TFileWriter& writer) {
        writer.WriteString(u"Fields");
        writer.WriteInteger(3);
        writer.WriteString(u"Only one");
    });
    auto copy = Load(loaded, output);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(output.starts_with("Error: Reading file.")) << output;
    EXPECT_NE(output.find("Number=" + std::to_string(broken.Number())), std::string::npos) << output;
    EXPECT_NE(output.find("Name=Broken"), std::string::npos) << output;
}

// A stored line splits at its first "=": what follows keeps any further "=", and a line without one
// is all name. Such lines come only from a file.
TEST_F(TablecalculationTest, ShowVisualSplitsEachStoredLineAtItsFirstEquals) {
    // Saved once so that the list file knows the calculation; only then is its object file
    // replaced by the handwritten one.
    TTablecalculation& odd = Add(u"Odd");
    Save();
    test::WriteObjectFile(ObjectFile(odd), [](TFileWriter& writer) {
        writer.WriteString(u"Visual");
        writer.WriteInteger(3);
        writer.WriteString(u"GROUP=Margin");
        writer.WriteString(u"ITEMINPUT=a=b");
        writer.WriteString(u"BARE");
        writer.WriteString(u"End");
    });
    bool loaded = false;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    auto command =
        copy->Command({u"TABLECALCULATION=Odd"}, {{u"Name", TFieldKind::fkString}, {u"Value", TFieldKind::fkString}});
    List(*copy).FindTablecalculation(u"Odd")->ShowTablecalculationVisual(*command);
    // Splitting at the last "=" would give "ITEMINPUT=a" and "b" instead, and BARE must still
    // yield a record, with an empty value.
    EXPECT_EQ(test::Records(*command), R"([["GROUP","Margin"],["ITEMINPUT","a=b"],["BARE",""]])");
}

// The stored lines follow the command's own lines as VISUAL lines; the last TABLECALCULATION line
// names the one; a name the table lacks, or no table, adds nothing.
TEST_F(TablecalculationTest, ARequestsVisualLinesTakeTheNamedScriptLast) {
    // Uses the keys without the VISUAL prefix, unlike the first test; both spellings are stored as
    // GROUP=.
    const TTablecalculation& first = Add(u"First", {}, {u"Group=Amount", u"GroupText=Add(Field(Amount),1)"});
    Add(u"Second");
    std::string script;
    // Each line brings its own leading bar, so GROUP=Amount becomes "|VISUALGROUP=Amount" and the
    // whole can be appended straight to an expected string.
    for (const TString& line : first.VisualText()) script += "|VISUAL" + StrToUtf8(line);
    ASSERT_TRUE(script.starts_with("|VISUALGROUP=Amount|VISUALITEM=")) << script;
    // The leading "Test" in each expected text isn't among a case's lines; it is already in the
    // command that Db.Command builds. Where Second is named last nothing is added, as it has no
    // script, which shows that First is not used too. Where Nope comes last, there is likewise no
    // falling back to the earlier valid name.
    const struct {
        TStringList Lines;
        bool WithTable;
        std::string Expected;
    } cases[] = {
        {{u"TABLECALCULATION=First", u"VISUALGROUP=Own"}, true, "Test|TABLECALCULATION=First|VISUALGROUP=Own" + script},
        {{u"TABLECALCULATION=Nope", u"TABLECALCULATION= first "},
         true,
         "Test|TABLECALCULATION=Nope|TABLECALCULATION= first " + script},
        {{u"TABLECALCULATION=First", u"TABLECALCULATION=Second"},
         true,
         "Test|TABLECALCULATION=First|TABLECALCULATION=Second"},
        {{u"TABLECALCULATION=First", u"TABLECALCULATION=Nope"},
         true,
         "Test|TABLECALCULATION=First|TABLECALCULATION=Nope"},
        {{u"TABLECALCULATION=First"}, false, "Test|TABLECALCULATION=First"},
    };
    for (const auto& c : cases) {
        auto command = Db.Command(c.Lines);
        EXPECT_EQ(Joined(TRecordRequest::VisualLines(*command, c.WithTable ? Sales : nullptr)), c.Expected);
    }
}

}  // namespace
}  // namespace molvex

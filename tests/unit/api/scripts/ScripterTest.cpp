/*
 * Checks the script runner from three sides: the output table a script fills, the run object with
 * its limits and commands, and the reference that lists what a script can use. Tests that need a
 * run take it from TScriptFixture, which holds the caller, the host settings and the current
 * Scripter. A script's records go into the Scripter's own output table, and Output then writes
 * that table to the caller, where the tests read lines, statistic and JSON. Command objects are
 * driven by member name, as a script would call them. The reference rows are compared with the
 * library's functions and classes, so a new library member also needs a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "api/scripts/ScriptReference.h"
#include "api/scripts/ScripterRunner.h"
#include "unit/api/scripts/ScriptFixture.h"

namespace molvex {
namespace {

using test::TScriptCaller;
using test::TScriptFixture;
using V = TScriptValue;

// The first list of SetFields holds number fields and the second text fields. Name stands in both
// and counts twice, which makes four fields. Lookup ignores case and takes the first match, so the
// text Name field is out of reach by name.
TEST(ScriptOutput, RecordsHoldOneValuePerField) {
    TScriptOutput output;
    output.SetFields({u"Total", u"Name"}, {u"Name", u"City"});
    EXPECT_EQ(output.FieldsCount(), 4);
    EXPECT_EQ(output.RecordIndex(), -1);
    // With no record added yet, record 0 does not exist, so the write is refused and false comes
    // back.
    EXPECT_FALSE(output.SetOutput(u"Total", 0, V(1)));
    EXPECT_EQ(output.AddRecord(), 0);
    EXPECT_EQ(output.AddRecord(), 1);
    // A name that is both a number and a text field means the number field.
    EXPECT_TRUE(output.SetOutput(u"name", 0, V(u"3.5")));
    // The text "3.5" was converted when it met the number field, so it reads back as the double
    // 3.5 and not as text.
    EXPECT_EQ(output.GetOutput(u"Name", 0).Kind(), TScriptValueKind::svDouble);
    EXPECT_EQ(output.GetOutput(u"Name", 0).ToDouble(), 3.5);
    // Null is accepted by a text field and reads back there as empty text.
    EXPECT_TRUE(output.SetOutput(u"City", 0, V::Null()));
    EXPECT_EQ(output.GetOutput(u"City", 0).ToString(), u"");
    // Records 0 and 1 exist, so index 2 is one past the end. Reading past the end or from an
    // unknown field gives Null and does not fail.
    EXPECT_TRUE(output.GetOutput(u"City", 2).IsNull());
    EXPECT_TRUE(output.GetOutput(u"Nowhere", 0).IsNull());
    // An index past the end is clamped to the last record: with two records, 5 becomes 1.
    output.SetRecordIndex(5);
    EXPECT_EQ(output.RecordIndex(), 1);
    output.SetRecordIndex(0);
    EXPECT_EQ(output.RecordIndex(), 0);
    // Clear drops the field definitions along with the records and puts the index back to -1, so a
    // script has to set fields again before it can store values.
    output.Clear();
    EXPECT_EQ(output.FieldsCount(), 0);
    EXPECT_EQ(output.RecordsCount(), 0);
    EXPECT_EQ(output.RecordIndex(), -1);
}

// Fills only the first of two records, to show that an untouched record is still written, with the
// default of each field's type.
TEST(ScriptOutput, TheAnswerWritesEveryRecord) {
    TScriptFixture f;
    TScriptOutput& output = f.Scripter->Output();
    output.AddRecord();
    output.AddRecord();
    output.SetOutput(u"Total", 0, V(12.5));
    output.SetOutput(u"Name", 0, V(u"a"));
    output.Output(f.Caller);
    EXPECT_EQ(f.Caller.Output().Lines(), TStringList{u"OK"});
    // The statistic keeps its values as text, so the count is compared with "2" and not with a
    // number.
    EXPECT_EQ(f.Caller.Statistic().ValueByName(u"Records"), u"2");
    const std::string answer = f.Caller.JsonAnswer();
    EXPECT_NE(answer.find("\"name\":\"Total\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("[12.5,\"a\"]"), std::string::npos) << answer;
    // The second record was never set: the number field answers 0 and the text field an empty
    // string.
    EXPECT_NE(answer.find("[0,\"\"]"), std::string::npos) << answer;
}

// Records can be added to a table without fields. They hold no values, so SetOutput returns false,
// yet the record is still counted in the statistic.
TEST(ScriptOutput, ClearedTableAnswersNoFields) {
    TScriptFixture f;
    TScriptOutput& output = f.Scripter->Output();
    output.Clear();
    output.AddRecord();
    EXPECT_FALSE(output.SetOutput(u"Total", 0, V(1)));
    output.Output(f.Caller);
    EXPECT_EQ(f.Caller.Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(f.Caller.Statistic().ValueByName(u"Records"), u"1");
    EXPECT_EQ(f.Caller.JsonAnswer().find("\"Total\""), std::string::npos);
}

TEST(Scripter, InitGivesTheRunItsConstantsAndObjects) {
    TScriptFixture f;
    TScripter& run = *f.Scripter;
    EXPECT_EQ(run.RunId().size(), 32u);
    // Equality with its own upper-case form shows that the id has no lower-case letters.
    EXPECT_EQ(run.RunId(), StrUpper(run.RunId()));
    EXPECT_EQ(run.Script(), u"Calc");
    EXPECT_EQ(run.Language(), u"Pascal");
    EXPECT_EQ(run.User(), u"Ann");
    EXPECT_EQ(run.CustomId(), u"job1");
    EXPECT_EQ(run.Started(), 45000.0);
    EXPECT_FALSE(run.Running());
    for (int i = 0; i < TScripter::kObjects; ++i) {
        // Each command object of the run points back to the one caller, so commands started by a
        // script work on the caller's behalf and are marked as internal.
        EXPECT_EQ(run.Command(i).DataCommand(), &f.Caller);
        EXPECT_EQ(run.Command(i).Category(), THttpCommandCategory::ccInternal);
    }
    f.NewRun(TScriptLanguage::laBasic);
    // Goes through f.Scripter again, because the reference above was bound before NewRun.
    EXPECT_EQ(f.Scripter->Language(), u"Basic");
    TScripter other;
    EXPECT_NE(other.RunId(), f.Scripter->RunId());
}

TEST(Scripter, LimitsComeFromTheSettingsOrTheRunningRun) {
    TScriptFixture f;
    // The limits are set before the Scripter below is constructed, as its budget is already filled
    // when the constructor returns.
    f.Host->Facts.ScriptMaxSeconds = 5;
    f.Host->Facts.ScriptMaxMegabytes = 3;
    TScripter run;
    // Megabytes are counted in binary units: 3 * 1048576 gives 3145728 bytes.
    EXPECT_EQ(run.Budget()->MaxBytes(), 3u * 1048576u);
    // The clock is read after the run was constructed, so the deadline, at most five seconds after
    // construction, cannot lie beyond this sum. An exact comparison would depend on timing.
    EXPECT_LE(run.Budget()->Deadline(), std::chrono::steady_clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(run.Budget()->MaxDepth(), 1000);
}

// Walks one command object through several runs in order. Input, output and fields stay in the
// object between calls, so each block depends on the state the one before it left.
TEST(Scripter, CommandsRunInTheCallersSession) {
    TScriptFixture f;
    TInternalCommand& command = f.Scripter->Command(0);
    void* self = &command;
    // Calls a member by class and member name on the raw object pointer, the way a script call
    // arrives, so the name lookup is tested together with the member itself.
    auto member = [&](TStringView name, std::vector<V> arguments = {}) {
        return f.Member(self, u"TInternalCommand", name, std::move(arguments));
    };
    EXPECT_TRUE(member(u"Run", {V(u"Test\r\nDo=1")}).ToBoolean());
    EXPECT_EQ(member(u"Output").ToString(), u"OK\r\n");
    EXPECT_EQ(member(u"FieldCount").ToInteger(), 1);
    EXPECT_EQ(member(u"FieldName", {V(0)}).ToString(), u"Test");
    EXPECT_EQ(member(u"FieldType", {V(0)}).ToString(), u"String");
    // An index out of range answers empty text, where Value further down answers Null.
    EXPECT_EQ(member(u"FieldType", {V(-1)}).ToString(), u"");
    EXPECT_EQ(member(u"FieldIndex", {V(u"TEST")}).ToInteger(), 0);
    EXPECT_EQ(member(u"RecordCount").ToInteger(), 1);
    EXPECT_EQ(member(u"Value", {V(0), V(0)}).ToString(), u"Do1");
    EXPECT_EQ(member(u"FieldValue", {V(0), V(u"test")}).ToString(), u"Do1");
    EXPECT_TRUE(member(u"FieldValue", {V(0), V(u"none")}).IsNull());
    // The answer has one record and one field, so index 1 in the first place is already past the
    // end.
    EXPECT_TRUE(member(u"Value", {V(1), V(0)}).IsNull());
    // The only value of the field is the text "Do1", which adds nothing to the sum.
    EXPECT_EQ(member(u"FieldSum", {V(u"Test")}).ToDouble(), 0);
    EXPECT_NE(member(u"Statistic").ToString().find(u"Records=1\r\n"), TString::npos);

    // Add extends the input the last Run left; Run without an argument runs it as it stands.
    EXPECT_EQ(member(u"Add", {V(u"Dont=1")}).ToInteger(), 2);
    // A failed Run returns false and leaves its error text in Output. The input survives the
    // failure, as the check of Input below shows.
    EXPECT_FALSE(member(u"Run").ToBoolean());
    EXPECT_EQ(member(u"Output").ToString(), u"Error: Wrong parameter.\r\nParameter=DONT=1\r\n");
    EXPECT_EQ(member(u"Input").ToString(), u"Test\r\nDo=1\r\nDont=1\r\n");
    // The last argument makes this a write of the property. It replaces the whole input, so the
    // Dont=1 line that made the previous Run fail is gone.
    f.Member(self, u"TInternalCommand", u"Input", {V(u"Test\nDo=9")}, {}, true);
    EXPECT_TRUE(member(u"Run").ToBoolean());
    // True from Run says nothing about the number of records: this run succeeds with none, and
    // reading record 0 then gives Null.
    EXPECT_EQ(member(u"RecordCount").ToInteger(), 0);
    EXPECT_TRUE(member(u"Value", {V(0), V(0)}).IsNull());
    member(u"Clear");
    EXPECT_EQ(member(u"Input").ToString(), u"");
    EXPECT_EQ(member(u"FieldCount").ToInteger(), 0);
}

TEST(ScriptReference, OneRowPerNameAScriptCanUse) {
    const auto& rows = ScriptReferenceRows();
    ASSERT_EQ(rows.size(), 190u);
    // The groups stand in row order with their row counts, which add up to the 190 asserted above.
    // A new row changes its group's count and the total.
    const std::vector<std::pair<TString, int>> groups = {{u"Chars", 20},
                                                         {u"Class: Command", 14},
                                                         {u"Class: Strings", 27},
                                                         {u"Constants and Variables", 5},
                                                         {u"Conversion", 16},
                                                         {u"Database", 1},
                                                         {u"Date and Time", 29},
                                                         {u"Default Commands", 20},
                                                         {u"Default Strings", 20},
                                                         {u"File", 6},
                                                         {u"Input/Output", 5},
                                                         {u"Math", 22},
                                                         {u"System", 5}};
    // One row counter runs on through all groups, so the rows of a group must lie together and the
    // groups must follow the order of the list. The size assertion before it keeps the index
    // within the rows.
    size_t row = 0;
    for (const auto& [group, count] : groups) {
        for (int i = 0; i < count; ++i, ++row) {
            ASSERT_EQ(TString(rows[row].Group), group) << StrToUtf8(rows[row].Name);
        }
    }
    int properties = 0;
    for (const TScriptReferenceRow& r : rows) {
        const TString name = r.Name;
        EXPECT_NE(name, u"Sleep");
        EXPECT_NE(name, u"ClientIp");
        EXPECT_NE(name, u"User");
        EXPECT_FALSE(TStringView(r.Description).empty()) << StrToUtf8(name);
        EXPECT_TRUE(r.Kind == u"Constant" || r.Kind == u"Function" || r.Kind == u"Object" || r.Kind == u"Property" ||
                    r.Kind == u"Procedure")
            << StrToUtf8(name) << " is of the kind " << StrToUtf8(r.Kind);
        if (TStringView(r.Kind) == u"Property") {
            ++properties;
            EXPECT_EQ(TString(r.GetSet), u"Get/Set");
        } else {
            EXPECT_EQ(TString(r.GetSet), u"");
        }
        if (name == u"Strings7") {
            EXPECT_EQ(TString(r.Group), u"Default Strings");
        }
        if (name == u"Command20") {
            EXPECT_EQ(TString(r.Group), u"Default Commands");
        }
        if (name == u"CompareStr") {
            EXPECT_EQ(r.Syntax, u"CompareStr(String1, String2, <IgnoreCase>)");
        }
        if (name == u"EncodeDateTime") {
            EXPECT_EQ(r.Syntax, u"EncodeDate(Year, Month, Day, Hour, Minute, Second, Millisecond)");
        }
        if (name == u".Values") {
            EXPECT_EQ(r.Syntax, u".Values[Name]");
        }
        if (name == u"Time") {
            EXPECT_EQ(TString(r.Description), u"Desc");
        }
    }
    EXPECT_EQ(properties, 8);

    // Every function and class member of the library is documented, and nothing else.
    std::vector<TString> documented;
    for (const TScriptReferenceRow& r : rows) documented.push_back(r.Name);
    for (const TScriptMethod& function : ScripterLibrary()->Functions()) {
        // Sleep is a library function that the rows leave out, as the loop above also checks, so
        // it is skipped here.
        if (function.Name == u"Sleep") continue;
        EXPECT_NE(std::find(documented.begin(), documented.end(), function.Name), documented.end())
            << StrToUtf8(function.Name);
    }
    // Class members are listed with a leading dot, such as ".Values", so the dot is put before the
    // library's name for the search.
    for (const auto& scriptClass : ScripterLibrary()->Classes()) {
        for (const TScriptMethod& method : scriptClass->Methods())
            EXPECT_NE(std::find(documented.begin(), documented.end(), u"." + method.Name), documented.end());
        for (const TScriptProperty& property : scriptClass->Properties())
            EXPECT_NE(std::find(documented.begin(), documented.end(), u"." + property.Name), documented.end());
    }
}

// "Show Script Commands" as its command declares it: seven string fields.
class TShowScriptCommands : public TScriptCaller {
public:
    using TScriptCaller::TScriptCaller;
    // The order of these names is the order of the values in each answered row, which the JSON
    // check in the test below relies on.
    void LoadFields(TDataCommand& command) const override {
        for (const char16_t* field : {u"Name", u"Kind", u"Syntax", u"GetSet", u"ResultType", u"Description", u"Group"})
            command.AddField(field, TFieldKind::fkString);
    }
};

TEST(ScriptReference, ShowScriptCommandsAnswersEveryRow) {
    TScriptFixture f;
    TShowScriptCommands command(&f.Context, u"S1");
    // The command is both the declaring object and the one that receives the fields. They have to
    // be there before ShowScriptCommands fills the rows.
    command.LoadFields(command);
    ShowScriptCommands(command);
    EXPECT_EQ(command.Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(command.Statistic().ValueByName(u"Records"), u"190");
    const std::string answer = command.JsonAnswer();
    // The values follow the field order Name, Kind, Syntax, GetSet, ResultType. GetSet is empty
    // because Strings20 is an object and not a property. The text stops before the description, so
    // rewording that does not break the test.
    EXPECT_NE(answer.find("[\"Strings20\",\"Object\",\"Strings20\",\"\",\"Object\","), std::string::npos);
}

}  // namespace
}  // namespace molvex

// Calculations and their steps: the records of the commands, the run filters against the
// dimension rules, the lines a step hands its record command, step order and sort positions,
// run permissions with their cascades, copies, and the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/commands/Table/TableRuns.h"
#include "command/CommandHost.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/calculations/CalculationList.h"
#include "model/tables/StepCommandRunner.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

// Keeps every command a step hands on, one entry per line; the steps whose table is named in
// Failing answer as a refusing record command does.
class TRecordingRunner : public TStepCommandRunner {
public:
    // The call is recorded before the refusal check, so a step that fails still appears in Calls.
    // The match is exact, on the second line in its bracketed form: the entry Costs matches
    // TABLE=[Costs] but not TABLE=[costs].
    bool RunStepCommand(const TStringList& lines, THttpCommandStrings& output) override {
        Calls.push_back(lines);
        for (const TString& table : Failing)
            if (lines.size() > 1 && lines[1] == u"TABLE=[" + table + u"]") {
                output.Error(u"No write permission.");
                output.Value(u"Table", TStringView(table));
                return false;
            }
        output.Ok();
        return true;
    }
    // Grows across runs in the order the steps were called. A test that counts calls must clear it
    // between runs.
    std::vector<TStringList> Calls;
    TStringList Failing;
};

// Answers that work may run in parallel. The load test installs it through THostScope to reach the
// parallel way of reading calculations.
class TParallelHost : public TCommandHost {
public:
    bool Parallel() const override { return true; }
};

// Puts lines into one comparable text, so A and B give "A|B". The separator depends on the text so
// far being empty, not on the index, so empty lines at the start leave no trace.
std::string Joined(const TStringList& lines) {
    std::string text;
    for (const TString& line : lines) text += (text.empty() ? "" : "|") + StrToUtf8(line);
    return text;
}

// The order here fixes the order of the values in the expected records: name, ten captions, step
// count, permission, thirteen in all.
test::TFieldList CalculationFields() {
    test::TFieldList fields{{u"Calculation", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Steps", TFieldKind::fkInteger});
    fields.push_back({u"Permission", TFieldKind::fkString});
    return fields;
}

// Fourteen values per step record: name, ten captions, table, the create flag and the sort
// position.
test::TFieldList StepFields() {
    test::TFieldList fields{{u"Step", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Table", TFieldKind::fkString});
    fields.push_back({u"CreateRecords", TFieldKind::fkBoolean});
    fields.push_back({u"Sort", TFieldKind::fkInteger});
    return fields;
}

// Sales (Region x Year: Amount), Costs (Region: Amount), Daily (Day x Region: Amount).
class CalculationTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the dimension Region already exists when
    // the tables name it.
    CalculationTest() {
        CreateTable({u"TABLE=Sales", u"DIMENSION=Region,Year", u"DOUBLE=Amount"});
        CreateTable({u"TABLE=Costs", u"DIMENSION=Region", u"DOUBLE=Amount"});
        CreateTable({u"TABLE=Daily", u"DIMENSION=Day,Region", u"DOUBLE=Amount"});
    }

    // Returns void because ASSERT_EQ leaves its function with a plain return. A failure therefore
    // ends this helper but not the constructor that called it.
    void CreateTable(TStringList input) {
        auto command = Db.Command(std::move(input));
        RunCreateTable(*Db.Database, *command);
        ASSERT_EQ(Lines(command->Output()).substr(0, 2), "OK") << Lines(command->Output());
    }
    // Without an argument this is the fixture's own database; the file test passes the database it
    // has loaded.
    TCalculationList& List(test::TModelDatabase* db = nullptr) const {
        return (db ? *db : Db).Database->Calculations();
    }
    // A list operation's answer: the output lines, then the statistic lines after "#", then the
    // records after "@" when the command declares fields.
    template <typename TOperation>
    std::string Do(TOperation operation, TStringList input, const test::TFieldList& fields = {},
                   TUser* user = nullptr) {
        // Output, statistic and records all come from this one command, so an answer such as
        // OK#Records=1@[[...]] shows everything the operation reported.
        auto command = Db.Command(std::move(input), fields, user);
        operation(List(), *command);
        std::string answer = Lines(command->Output());
        if (!command->Statistic().Empty()) answer += "#" + Lines(command->Statistic());
        // Records are added to successful answers alone. A refused command with declared fields is
        // compared by its error lines, without an "@" part.
        if (!fields.empty() && answer.starts_with("OK")) answer += "@" + test::Records(*command);
        return answer;
    }
    // A step command as it runs: the calculation CALCULATION names, then the operation on its steps.
    template <typename TOperation>
    std::string DoSteps(TOperation operation, TStringList input, const test::TFieldList& fields = {}) {
        return Do(
            [&](TCalculationList& l, TDataCommand& c) {
                // When the calculation is not found the operation is skipped, and the answer is
                // whatever the lookup left in the output.
                if (TCalculation* calculation = l.FindObject(c)) operation(calculation->Steps(), c);
            },
            std::move(input), fields);
    }
    // A command on one step as it runs: the step STEP names in the calculation CALCULATION names.
    template <typename TOperation>
    std::string DoStep(TOperation operation, TStringList input) {
        // Builds on DoSteps, so calculation, step and operation all work on the same command, and
        // the lookups can read both names from its input.
        return DoSteps(
            [&](TStepList& s, TDataCommand& c) {
                // A missing step ends here with the lookup's own lines, as in "Error: Not
                // found.|Step=Nope".
                if (TStep* step = s.FindStep(c)) operation(*step, c);
            },
            std::move(input));
    }
    std::string Create(TStringList input) {
        return Do([](TCalculationList& l, TDataCommand& c) { l.CreateObject(c); }, std::move(input),
                  CalculationFields());
    }
    std::string Step(TStringList input) {
        return DoSteps(
            [](TStepList& s, TDataCommand& c) {
                // Table and the create flag go in as options, while the command itself is passed
                // along for the rest of the input. Without a CREATERECORDS line the flag comes out
                // false.
                s.CreateStep({c.Text(u"Table"), c.Bool(u"CreateRecords")}, c);
            },
            std::move(input), StepFields());
    }
    std::string Filters(TStringList input) {
        TStepFiltersOptions options;
        // The lines are read from the raw input before it is moved into the command below.
        // CALCULATION and STEP lines match neither prefix and are left to the lookups.
        for (const TString& line : input) {
            // The flag tells a dimension line (true) from a filter line (false). The offsets are
            // the prefix lengths, 10 for "DIMENSION=" and 7 for "FILTER=".
            if (line.starts_with(u"DIMENSION=")) options.Lines.push_back({true, line.substr(10)});
            if (line.starts_with(u"FILTER=")) options.Lines.push_back({false, line.substr(7)});
        }
        // Capturing the options by reference is sound because the operation runs before this
        // function returns.
        return DoStep([&](TStep& s, TDataCommand& c) { s.SetStepFilters(options, c.User().get(), c.Output()); },
                      std::move(input));
    }
    std::string Dimensions(TStringList input) {
        return Do(
            [](TCalculationList& l, TDataCommand& c) {
                // The given rules replace the whole set, so a command without DIMENSION lines
                // clears it.
                if (TCalculation* calculation = l.FindObject(c))
                    calculation->SetCalculationDimensions(c.Texts(u"Dimension"), c.Output());
            },
            std::move(input));
    }
    std::string Run(TStringList input, TUser* user = nullptr) {
        return Do(
            [&](TCalculationList& l, TDataCommand& c) {
                // Step commands go to the recording runner instead of the real record commands, so
                // a run shows what would be sent and leaves the tables as they are.
                l.RunCalculation({c.Text(u"Calculation"), c.Texts(u"Filter")}, c.User().get(), c.Output(), Runner);
            },
            std::move(input), {}, user);
    }
    std::string Move(TStringList input) {
        return DoSteps(
            [](TStepList& s, TDataCommand& c) {
                TMoveStepOptions options;
                // Set only when the command gives a direction, so the default of the options stays
                // in force otherwise. The step order test shows that this default moves a step up.
                if (c.Given(u"Direction")) options.Direction = c.Text(u"Direction");
                if (TStep* step = s.FindStep(c)) s.MoveStep(*step, options, c.Output());
            },
            std::move(input));
    }
    // The steps' names in the order of Show Steps, with their sort positions.
    std::string Sorted(const TCalculation& calculation) const {
        // Writes name and position together, as in "A:1,B:2", so one comparison covers both the
        // order and the numbering without gaps.
        std::string text;
        for (const TStep* step : calculation.Steps().LoadSort())
            text += (text.empty() ? "" : ",") + StrToUtf8(step->Name()) + ":" + std::to_string(step->Sort());
        return text;
    }
    // The table each recorded call wrote.
    std::string CalledTables() const {
        std::string text;
        // Takes the second line of each call, which is its TABLE line; a call with fewer than two
        // lines would break this.
        for (const TStringList& call : Runner.Calls) text += (text.empty() ? "" : ",") + StrToUtf8(call[1]);
        return text;
    }

    // Must stay declared before Region, whose initialiser calls it; members are initialised in the
    // order of their declaration.
    test::TModelDatabase Db{"CalculationTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East");
    TRecordingRunner Runner;
};

TEST_F(CalculationTest, CreateAnswersTheRecordAndRefusesBadNames) {
    // CAPTION2 fills the third value, after the name and the first caption. A new calculation has
    // 0 steps, and without a user the permission reads Run.
    EXPECT_EQ(Create({u"CALCULATION=C1", u"CAPTION2=Second"}),
              R"(OK#Records=1@[["C1","","Second","","","","","","","","",0,"Run"]])");
    // Names are unique regardless of case, and the error repeats the name as the command spelled
    // it.
    EXPECT_EQ(Create({u"CALCULATION=c1"}), "Error: Already exists.|Calculation=c1");
    EXPECT_EQ(Create({u"CALCULATION=A[1]"}).substr(0, 6), "Error:");
    EXPECT_EQ(List().Count(), 1u);
    // Numbers start at 1000. The file tests rely on this when they build the names of step files.
    EXPECT_EQ(List().At(0).Number(), 1000);
    ASSERT_TRUE(Create({u"CALCULATION=C2"}).starts_with("OK"));
    // One unknown name refuses the whole list: C1 exists, yet both calculations are still there
    // afterwards.
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.DeleteObjects(c); }, {u"CALCULATION=C1,Nope"}),
              "Error: Not found.|Calculation=Nope");
    EXPECT_EQ(List().Count(), 2u);
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.DeleteObjects(c); }, {u"CALCULATION=C1,C2"}),
              "OK#Records=2");
    EXPECT_EQ(List().Count(), 0u);
}

TEST_F(CalculationTest, StepHandsOnItsFiltersTheRunsFiltersAndItsVisualLinesOneLineEach) {
    ASSERT_TRUE(Create({u"CALCULATION=C1"}).starts_with("OK"));
    // The table is found regardless of case, and the record shows the table's own spelling, Sales
    // for the given sales.
    EXPECT_EQ(Step({u"CALCULATION=C1", u"STEP=S1", u"TABLE=sales"}),
              R"(OK#Records=1@[["S1","","","","","","","","","","","Sales",false,1]])");
    // The two kinds of line differ in a run: DIMENSION=Region lets the run's filters on Region
    // through, while the FILTER line fixes the year 2024 whatever the run asks for.
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=S1", u"DIMENSION=Region", u"FILTER=[Year].[2024]"}), "OK");
    TStep& step = *List().FindName(u"C1")->Steps().FindName(u"S1");
    // Of these eight lines four reach the record command, each with VISUAL before its name: GROUP,
    // ITEM, ITEMID and ITEMINPUT. The note, the colour and the coordinates stay behind.
    step.SetVisualText({u"GROUP=Amount", u"GROUPINFOS=note", u"ITEM=Value", u"ITEMCOLOR=Red", u"ITEMID=1",
                        u"ITEMINPUT=x", u"ITEMX=10", u"ITEMY=20"});
    // A filter naming no dimension ends the run before any step.
    EXPECT_EQ(Run({u"CALCULATION=C1", u"FILTER=[Region].[South],[Region].[North]", u"FILTER=[Costs].[x]"}),
              "Error: Not found.|Dimension=Costs");
    EXPECT_TRUE(Runner.Calls.empty());
    // The run's filter on Year is not handed on: the step asks only for Region's, and fixes its year.
    EXPECT_EQ(Run({u"CALCULATION=C1", u"FILTER=[Region].[South],[Region].[North]", u"FILTER=[Year].[2023]"}), "OK");
    ASSERT_EQ(Runner.Calls.size(), 1u);
    // The comma list becomes one FILTER line per item, with North before South although the run
    // named South first. The step's own filter follows those of the run.
    EXPECT_EQ(Joined(Runner.Calls[0]),
              "UPDATE RECORDS|TABLE=[Sales]|FILTER=[Region].[North]|FILTER=[Region].[South]|FILTER=[Year].[2024]|"
              "VISUALGROUP=Amount|VISUALITEM=Value|VISUALITEMID=1|VISUALITEMINPUT=x");
}

TEST_F(CalculationTest, RunFiltersAreCheckedAgainstTheRulesBeforeAnyStepRuns) {
    ASSERT_TRUE(Create({u"CALCULATION=C1"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C1", u"STEP=S1", u"TABLE=Sales"}).starts_with("OK"));
    // Neither rules nor a granted permission exist yet, and a run without a user passes.
    EXPECT_EQ(Run({u"CALCULATION=C1"}), "OK");
    EXPECT_EQ(Runner.Calls.size(), 1u);
    Runner.Calls.clear();
    // A rule reads as dimension, needed, unique, parted by dots, and the last two may be left out.
    // Maybe is no boolean, and the next command has one part too many.
    EXPECT_EQ(Dimensions({u"CALCULATION=C1", u"DIMENSION=Region.Maybe"}), "Error: Invalid boolean.|Boolean=Maybe");
    EXPECT_EQ(Dimensions({u"CALCULATION=C1", u"DIMENSION=Region.No.Yes.No"}), "Error: Invalid dimension.");
    // Both refusals above leave the rules untouched, here still empty.
    EXPECT_EQ(List().At(0).Dimensions().size(), 0u);
    // One row holds the rules to set, the filters of the run and the whole expected answer.
    struct TCase {
        TStringList Rules;
        TStringList Filters;
        std::string Answer;
    };
    // The first two rows fail on form: no item after the dimension, and four parts. Under
    // Region.No.Yes two different Region items clash, while two Year items pass because the rule
    // covers Region alone. Region.Yes refuses a run that filters only by Year.
    const std::vector<TCase> cases = {
        {{}, {u"FILTER=[Year]"}, "Error: Invalid item."},
        {{}, {u"FILTER=[Region].[Geo].[Top].[x]"}, "Error: Invalid item."},
        {{u"DIMENSION=Region.No.Yes"},
         {u"FILTER=[Region].[North],[Region].[South]"},
         "Error: Not unique.|Dimension=Region"},
        // The same item twice is one filter.
        {{u"DIMENSION=Region.No.Yes"}, {u"FILTER=[Region].[North],[Region].[North]"}, "OK"},
        {{u"DIMENSION=Region.No.Yes"}, {u"FILTER=[Year].[2024],[Year].[2023]"}, "OK"},
        {{u"DIMENSION=Region.Yes"}, {u"FILTER=[Year].[2024]"}, "Error: Dimension needed.|Dimension=Region"},
        // The first entry of a dimension counts.
        {{u"DIMENSION=Region,Region.True"}, {}, "OK"},
    };
    for (const TCase& c : cases) {
        TStringList rules = c.Rules;
        rules.insert(rules.begin(), u"CALCULATION=C1");
        // Each row sets its rules anew, so nothing carries over from the row before.
        ASSERT_EQ(Dimensions(rules), "OK");
        TStringList run = c.Filters;
        run.insert(run.begin(), u"CALCULATION=C1");
        Runner.Calls.clear();
        EXPECT_EQ(Run(run), c.Answer) << Joined(c.Rules) << " " << Joined(c.Filters);
        // A refused run must not have reached the step; an accepted one calls the single step
        // exactly once.
        EXPECT_EQ(Runner.Calls.size(), c.Answer == "OK" ? 1u : 0u) << Joined(c.Filters);
    }
    // Shows what the last row left behind: Region and Region.True became one entry, and the plain
    // first one counts, so both flags are false.
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.ShowCalculationDimensions(c); }, {u"CALCULATION=C1"},
                 {{u"Dimension", TFieldKind::fkString},
                  {u"Needed", TFieldKind::fkBoolean},
                  {u"Unique", TFieldKind::fkBoolean}}),
              R"(OK#Records=1@[["Region",false,false]])");
}

TEST_F(CalculationTest, StepsRunByNumberAndAFailingStepEndsTheRunWithItsLines) {
    ASSERT_TRUE(Create({u"CALCULATION=C1"}).starts_with("OK"));
    for (const char16_t* name : {u"A", u"B", u"C", u"D"})
        ASSERT_TRUE(Step({u"CALCULATION=C1", TString(u"STEP=") + name, u"TABLE=Sales"}).starts_with("OK"));
    TCalculation& calculation = *List().FindName(u"C1");
    // Moving the first step up, or the last one down, is accepted and changes nothing.
    EXPECT_EQ(Move({u"CALCULATION=C1", u"STEP=A"}), "OK");
    EXPECT_EQ(Sorted(calculation), "A:1,B:2,C:3,D:4");
    EXPECT_EQ(Move({u"CALCULATION=C1", u"STEP=D", u"DIRECTION=DOWN"}), "OK");
    EXPECT_EQ(Move({u"CALCULATION=C1", u"STEP=A", u"DIRECTION=Sideways"}),
              "Error: Invalid direction.|Direction=Sideways");
    // C changes places with its neighbour B; A and D keep their positions.
    EXPECT_EQ(Move({u"CALCULATION=C1", u"STEP=C"}), "OK");
    EXPECT_EQ(Sorted(calculation), "A:1,C:2,B:3,D:4");
    EXPECT_EQ(DoSteps([](TStepList& s, TDataCommand& c) { s.DeleteStep(c); }, {u"CALCULATION=C1", u"STEP=C"}),
              "OK#Records=1");
    // Deleting closes the gap: B falls back from 3 to 2 and D from 4 to 3.
    EXPECT_EQ(Sorted(calculation), "A:1,B:2,D:3");
    // A new step takes the free number of C and so runs before B, though Show Steps lists it last.
    ASSERT_TRUE(Step({u"CALCULATION=C1", u"STEP=E", u"TABLE=Costs"}).starts_with("OK"));
    EXPECT_EQ(Sorted(calculation), "A:1,B:2,D:3,E:4");
    EXPECT_EQ(Run({u"CALCULATION=C1"}), "OK");
    // The run order is A, B, E, D. Costs, the table of E, comes third although E has sort position
    // 4.
    EXPECT_EQ(CalledTables(), "TABLE=[Sales],TABLE=[Sales],TABLE=[Costs],TABLE=[Sales]");
    Runner.Calls.clear();
    Runner.Failing = {u"Costs"};
    // The lines of the refused record command are passed on, and the run adds the name of the
    // step.
    EXPECT_EQ(Run({u"CALCULATION=C1"}), "Error: No write permission.|Table=Costs|Step=E");
    // A and B had already been handed on when E failed, and D is never reached.
    EXPECT_EQ(CalledTables(), "TABLE=[Sales],TABLE=[Sales],TABLE=[Costs]");
}

TEST_F(CalculationTest, StepFiltersAndVisualNeedTheStepsTable) {
    ASSERT_TRUE(Create({u"CALCULATION=C1"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C1", u"STEP=S1", u"TABLE=Daily"}).starts_with("OK"));
    EXPECT_EQ(Step({u"CALCULATION=C1", u"STEP=S2", u"TABLE=Nope"}), "Error: Not found.|Table=Nope");
    // Day and Month are both date dimensions, and one step may not filter by two of them. The
    // error names both.
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=S1", u"FILTER=[Day].[2024-01-01]", u"FILTER=[Month].[2024-02]"}),
              "Error: More than one date dimension.|Dimension=Day, Month");
    // Year is accepted although Daily is kept by Day: it is the only date dimension among these
    // filters.
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=S1", u"DIMENSION=Year"}), "OK");
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=Nope"}), "Error: Not found.|Step=Nope");
    TStep& step = *List().FindName(u"C1")->Steps().FindName(u"S1");
    ASSERT_EQ(step.Filters().Count(), 1u);
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=S1", u"FILTER=[Region].[North]", u"DIMENSION=Day"}), "OK");
    // Setting filters replaces the earlier ones: the Year entry is gone and the two new ones
    // remain.
    ASSERT_EQ(step.Filters().Count(), 2u);
    // The dimension entry comes first although its line was given second.
    EXPECT_EQ(step.Filters()[0].Kind, u"Dimension");
    EXPECT_EQ(step.Filters()[1].Parameter2, u"North");
    // The step holds its table by name and does not follow the renaming, so Daily no longer leads
    // to a table.
    auto rename = Db.Command({u"TABLE=Daily", u"NAME=Days"});
    RunEditTable(*Db.Database, *rename);
    ASSERT_TRUE(Lines(rename->Output()).starts_with("OK")) << Lines(rename->Output());
    EXPECT_EQ(Filters({u"CALCULATION=C1", u"STEP=S1"}), "Error: Invalid table.|Table=Daily");
    // The table is checked before anything is replaced; otherwise this command, which gives no
    // filters, would have emptied the list.
    EXPECT_EQ(step.Filters().Count(), 2u);
    EXPECT_EQ(DoStep([](TStep& s, TDataCommand& c) { s.SetStepVisual(c); }, {u"CALCULATION=C1", u"STEP=S1"}),
              "Error: Invalid table.|Table=Daily");
}

TEST_F(CalculationTest, RunPermissionsFollowRolesAndUsers) {
    ASSERT_TRUE(Create({u"CALCULATION=C1"}).starts_with("OK"));
    TRole& role = Db.AddRole(u"Planner");
    TRole& other = Db.AddRole(u"Other");
    TUser& ann = Db.AddUser(u"Ann", &other);
    TUser& bob = Db.AddUser(u"Bob", &role);
    // Ann has the role Other, which holds no grant, and she has none of her own.
    EXPECT_EQ(Run({u"CALCULATION=C1"}, &ann), "Error: No run permission.|Calculation=C1");
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.SetUserPermission(c); },
                 {u"PERMISSION=Maybe", u"CALCULATION=C1", u"USER=Ann"}),
              "Error: Invalid permission.|Permission=Maybe");
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.SetUserPermission(c); },
                 {u"PERMISSION=Run", u"CALCULATION=C1", u"USER=Ann"}),
              "OK#Records=1");
    // A user's own grant is enough, even when the role has none.
    EXPECT_EQ(Run({u"CALCULATION=C1"}, &ann), "OK");
    // Ann's grant is hers alone; Bob needs his role Planner to get one, which the next command
    // does.
    EXPECT_EQ(Run({u"CALCULATION=C1"}, &bob), "Error: No run permission.|Calculation=C1");
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.SetRolePermission(c); },
                 {u"PERMISSION=run", u"CALCULATION=C1", u"ROLE=Planner"}),
              "OK#Records=1");
    EXPECT_EQ(Run({u"CALCULATION=C1"}, &bob), "OK");
    const TCalculation& calculation = List().At(0);
    EXPECT_EQ(calculation.PermissionString(&bob), u"Run");
    // The role and user lists reach the calculations through the database's permission holders.
    THttpCommandStrings output;
    TRole* copy = Db.Database->Roles().CopyRole(output, u"Planner", u"Copy");
    ASSERT_NE(copy, nullptr) << Lines(output);
    // Copying a role copies its run permission in the calculation too, so there are now two role
    // entries.
    EXPECT_EQ(calculation.RolePermissions().PermissionRunName(copy), u"Run");
    // Takes the entry of Planner along and leaves that of the copy. The reference role must not be
    // used after this.
    Db.Database->Roles().DeleteRoles(TIdentifierArray{&role});
    EXPECT_EQ(calculation.RolePermissions().Count(), 1u);
    ASSERT_EQ(calculation.UserPermissions().Count(), 1u);
    // The same cascade for users: Ann's entry goes with her, and ann is no longer valid below.
    ASSERT_TRUE(Db.Database->Users().DeleteUsers(output, TIdentifierArray{&ann}, nullptr).has_value()) << Lines(output);
    EXPECT_EQ(calculation.UserPermissions().Count(), 0u);
    // The command names Copy before Other, but the records come in the order of the role list. A
    // role without an entry is shown as None.
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.ShowRolePermissions(c); }, {u"ROLE=Copy,Other"},
                 [] {
                     test::TFieldList fields{{u"Role", TFieldKind::fkString}, {u"Calculation", TFieldKind::fkString}};
                     for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
                     fields.push_back({u"Permission", TFieldKind::fkString});
                     return fields;
                 }()),
              R"(OK#Records=2@[["Other","C1","","","","","","","","","","","None"],)"
              R"(["Copy","C1","","","","","","","","","","","Run"]])");
}

TEST_F(CalculationTest, CopyTakesCaptionsAndStepsButNoRulesOrPermissions) {
    ASSERT_TRUE(Create({u"CALCULATION=C1", u"CAPTION1=First"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C1", u"STEP=A", u"TABLE=Sales", u"CREATERECORDS=TRUE"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C1", u"STEP=B", u"TABLE=Costs"}).starts_with("OK"));
    // Puts B before A, so that sort position and number disagree and the copy has to carry over
    // both.
    ASSERT_EQ(Move({u"CALCULATION=C1", u"STEP=B"}), "OK");
    ASSERT_EQ(Filters({u"CALCULATION=C1", u"STEP=A", u"DIMENSION=Region"}), "OK");
    ASSERT_EQ(Dimensions({u"CALCULATION=C1", u"DIMENSION=Region.Yes"}), "OK");
    TUser& ann = Db.AddUser(u"Ann");
    List().At(0).UserPermissions().SetPermission({&ann}, TPermission::pmRun);
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.CopyObject(c); }, {u"CALCULATION=C1", u"COPY=C1"}),
              "Error: Already exists.|Calculation=C1");
    EXPECT_EQ(Do([](TCalculationList& l, TDataCommand& c) { l.CopyObject(c); }, {u"CALCULATION=C1", u"COPY=C2"},
                 CalculationFields()),
              R"(OK#Records=1@[["C2","First","","","","","","","","","",2,"Run"]])");
    const TCalculation& copy = *List().FindName(u"C2");
    EXPECT_TRUE(copy.Dimensions().empty());
    EXPECT_EQ(copy.UserPermissions().Count(), 0u);
    // The changed order survives the copy, while A keeps the number 1000 it got as the first step
    // created.
    EXPECT_EQ(Sorted(copy), "B:1,A:2");
    const TStep& a = *copy.Steps().FindName(u"A");
    EXPECT_EQ(a.Number(), 1000);
    EXPECT_TRUE(a.CreateRecords());
    EXPECT_EQ(a.Filters().Count(), 1u);
}

TEST_F(CalculationTest, CalculationsComeBackFromTheirFiles) {
    // The three calculations get the numbers 1000 to 1002, so C2, which carries all the details,
    // is 1001.
    for (const char16_t* name : {u"C1", u"C2", u"C3"})
        ASSERT_TRUE(Create({TString(u"CALCULATION=") + name, u"CAPTION3=Third"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C2", u"STEP=A", u"TABLE=Sales", u"CREATERECORDS=TRUE"}).starts_with("OK"));
    ASSERT_TRUE(Step({u"CALCULATION=C2", u"STEP=B", u"TABLE=Costs"}).starts_with("OK"));
    ASSERT_EQ(Move({u"CALCULATION=C2", u"STEP=B"}), "OK");
    ASSERT_EQ(Filters({u"CALCULATION=C2", u"STEP=A", u"DIMENSION=Region", u"FILTER=[Year].[2024]"}), "OK");
    List().FindName(u"C2")->Steps().FindName(u"A")->SetVisualText({u"GROUP=Amount", u"ITEM=Value"});
    ASSERT_EQ(Dimensions({u"CALCULATION=C2", u"DIMENSION=Region.Yes.No"}), "OK");
    TRole& role = Db.AddRole(u"Planner");
    TUser& ann = Db.AddUser(u"Ann");
    List().FindName(u"C2")->RolePermissions().SetPermission({&role}, TPermission::pmRun);
    List().FindName(u"C2")->UserPermissions().SetPermission({&ann}, TPermission::pmRun);
    {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    // Loads the saved directory into a separate database, so what is checked below comes from the
    // files and not from memory. A null result means the load was refused; the reason is in output
    // either way.
    const auto load = [&](std::string& output) {
        auto copy = std::make_unique<test::TModelDatabase>("CalculationCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        const bool loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return loaded ? std::move(copy) : nullptr;
    };
    std::string output;
    auto copy = load(output);
    ASSERT_NE(copy, nullptr) << output;
    TCalculationList& list = List(copy.get());
    ASSERT_EQ(list.Count(), 3u);
    const TCalculation& c2 = *list.FindName(u"C2");
    EXPECT_EQ(c2.Caption(2), u"Third");
    ASSERT_EQ(c2.Dimensions().size(), 1u);
    EXPECT_TRUE(c2.Dimensions()[0].Needed);
    EXPECT_FALSE(c2.Dimensions()[0].Unique);
    EXPECT_EQ(c2.RolePermissions().Count(), 1u);
    EXPECT_EQ(c2.UserPermissions().Count(), 1u);
    EXPECT_EQ(Sorted(c2), "B:1,A:2");
    const TStep& a = *c2.Steps().FindName(u"A");
    EXPECT_TRUE(a.CreateRecords());
    EXPECT_EQ(a.Table(), u"Sales");
    // With no filters from the run, the DIMENSION=Region entry adds no line, so only the step's
    // fixed year appears. The set create flag turns the command into CREATE RECORDS.
    TStepFilterList none;
    EXPECT_EQ(Joined(a.CommandLines(none)),
              "CREATE RECORDS|TABLE=[Sales]|FILTER=[Year].[2024]|VISUALGROUP=Amount|VISUALITEM=Value");
    EXPECT_EQ(a.Filters().Count(), 2u);

    // A step file whose table name would add a part to the record command's TABLE line.
    const fs::path stepFile = Db.Dir / "Steps" / "1001_1000.tdat";
    ASSERT_TRUE(fs::exists(stepFile));
    test::WriteObjectFile(stepFile, [](TFileWriter& writer) {
        writer.WriteString(u"Table");
        // Put between the brackets of the TABLE line this would read TABLE=[Sales].[x], two parts
        // instead of one.
        writer.WriteString(u"Sales].[x");
        writer.WriteString(u"End");
    });
    // One bad step file fails the whole load, and the error names the file.
    EXPECT_EQ(load(output), nullptr);
    EXPECT_TRUE(output.starts_with("Error: Reading file.")) << output;
    EXPECT_NE(output.find("1001_1000.tdat"), std::string::npos) << output;
}

// Serially the first damaged calculation ends the load; in parallel every calculation is read, and
// the reports of the damaged ones follow in list order, each whole.
TEST_F(CalculationTest, DamagedStepFilesReportInListOrderSerialAndParallel) {
    for (const char16_t* name : {u"C1", u"C2", u"C3"}) {
        ASSERT_TRUE(Create({TString(u"CALCULATION=") + name}).starts_with("OK"));
        ASSERT_TRUE(Step({TString(u"CALCULATION=") + name, u"STEP=S", u"TABLE=Sales"}).starts_with("OK"));
    }
    {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    // Damages the steps of C1 and C3 and leaves C2 intact between them, so the reports show
    // whether reading went on past the first damage.
    for (const char* file : {"1000_1000.tdat", "1002_1000.tdat"})
        test::WriteObjectFile(Db.Dir / "Steps" / file, [](TFileWriter& writer) {
            writer.WriteString(u"Filter");
            writer.WriteInteger(1);
            // The line break inside the item would split one filter into two lines of the record
            // command, the second being FILTER=[Region].[South].
            for (const char16_t* value : {u"Item", u"Region", u"North\nFILTER=[Region].[South", u"", u""})
                writer.WriteString(value);
            writer.WriteString(u"End");
        });
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        // Declared before the database copy and so destroyed after it: the chosen host is in place
        // for the copy's whole life.
        test::THostScope host(parallel ? std::make_shared<TParallelHost>() : nullptr);
        test::TModelDatabase copy("CalculationDamaged");
        copy.Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy.Command({});
        EXPECT_FALSE(copy.Database->LoadFile(*command));
        std::vector<std::string> files;
        std::vector<std::string> errors;
        for (const TString& line : command->Output().Lines()) {
            const std::string text = StrToUtf8(line);
            // Cuts the path after its last slash, so the comparison does not depend on the test
            // directory.
            if (text.starts_with("File=")) files.push_back(text.substr(text.rfind('/') + 1));
            if (text.starts_with("Error: ")) errors.push_back(text);
        }
        // In list order C1 reports first, then C3. The serial load stops at C1 and never reports
        // C3.
        const std::vector<std::string> expected = parallel
                                                      ? std::vector<std::string>{"1000_1000.tdat", "1002_1000.tdat"}
                                                      : std::vector<std::string>{"1000_1000.tdat"};
        EXPECT_EQ(files, expected) << Lines(command->Output());
        // Each damaged file brings exactly one error line, which shows that parallel reports are
        // neither lost nor doubled.
        EXPECT_EQ(errors.size(), files.size()) << Lines(command->Output());
        EXPECT_TRUE(Lines(command->Output()).starts_with("Error: Reading file.")) << Lines(command->Output());
    }
}

}  // namespace
}  // namespace molvex

// The script list below the API: output names, run rights and their cascades, the inputs of a
// run, what a run is handed, and the registry of running scripts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/UtilString.h"
#include "model/scripts/RunScripterList.h"
#include "model/scripts/Script.h"
#include "model/scripts/ScriptList.h"
#include "security/Role.h"
#include "security/RoleList.h"
#include "security/User.h"
#include "security/UserList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// Turns the inputs into one line to compare, in the order the container yields them. Texts are
// quoted and numbers are not, so a=2 and a='2' stay apart and a value of the wrong kind fails the
// comparison.
std::string InputText(const TScriptInput& input) {
    std::string text;
    for (const auto& [name, value] : input) {
        text += (text.empty() ? "" : " ") + StrToUtf8(name) + "=";
        text += std::holds_alternative<double>(value) ? StrToUtf8(FloatToStr(std::get<double>(value)))
                                                      : "'" + StrToUtf8(std::get<TString>(value)) + "'";
    }
    return text;
}

// Keeps what each call was handed and whether the database lock was held meanwhile.
class TRecordingRunner : public TScriptRunner {
public:
    // Takes the database's own lock. HeldByThisThread asks about the calling thread, so the answer
    // counts because the list calls the runner on the thread of the test.
    explicit TRecordingRunner(TLock& lock) : FLock(lock) {}
    bool CompileScript(TDataCommand& command, TScriptLanguage language, const TStringList& text) override {
        Language = language;
        Text = text;
        LockHeld = FLock.HeldByThisThread();
        // A first line of "bad" plays the script that does not compile; any other text, the empty
        // one included, passes.
        if (!text.empty() && text.front() == u"bad") {
            command.Output().Error(u"Script error.");
            return false;
        }
        return true;
    }
    // Stores its arguments and runs nothing. The "OK" of a run comes from here, so a test that
    // sees it knows the list got as far as the runner.
    void RunScript(TDataCommand& command, const TScriptRunSource& source, const TString& customId,
                   const TScriptInput& input, TRunScripterList& registry) override {
        Source = source;
        CustomId = customId;
        Input = input;
        // Keeps the address, since the test asks whether it is the database's own registry and not
        // an equal one.
        Registry = &registry;
        LockHeld = FLock.HeldByThisThread();
        ++Runs;
        command.Output().Ok();
    }

    TScriptLanguage Language = TScriptLanguage::laPascal;
    TStringList Text;
    TScriptRunSource Source;
    TString CustomId;
    TScriptInput Input;
    TRunScripterList* Registry = nullptr;
    // Starts as true, so a check for false can pass only after a call has really found the lock
    // free.
    bool LockHeld = true;
    int Runs = 0;

private:
    TLock& FLock;
};

class ScriptListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"ScriptListTest"};
    // Ann and Bob get different roles, so a right given to one role must show for one of them and
    // not for the other. Root has no role and is the administrator of these tests.
    TRole& Planner = Db.AddRole(u"Planner");
    TRole& Bosses = Db.AddRole(u"Bosses");
    TUser& Ann = Db.AddUser(u"Ann", &Planner);
    TUser& Bob = Db.AddUser(u"Bob", &Bosses);
    TUser& Root = Db.AddUser(u"Root", nullptr, true);
    // Declared after Db because it keeps a reference to the lock of Db's database.
    TRecordingRunner Runner{Db.Database->Lock()};

    TScriptList& Scripts() const { return Db.Database->Scripts(); }

    // The command's output lines after the operation.
    template <typename TOperation>
    std::string Call(TOperation operation, const TStringList& input, TUser* user = nullptr) {
        auto command = Db.Command(input, {}, user);
        operation(*command);
        return Lines(command->Output());
    }

    TScript& Create(const TStringList& input) {
        auto command = Db.Command(input);
        TScript* script = Scripts().CreateObject(*command);
        EXPECT_NE(script, nullptr) << Lines(command->Output());
        return *script;
    }

    // Goes through the list's RunScript with the recording runner, so Runner afterwards holds what
    // the last run that got through was handed.
    std::string Run(const TStringList& input, TUser* user = nullptr) {
        return Call([&](TDataCommand& c) { Scripts().RunScript(c, Runner); }, input, user);
    }
};

TEST_F(ScriptListTest, OutputNamesAreValidAndNewWithinTheirKind) {
    struct TCase {
        TStringList Input;
        std::string Output;
        TStringList Doubles;
        TStringList Strings;
    };
    // A clash is found after trimming and ignoring case, and the error names the later spelling: "
    // price " after "Price" reports price, and a,b,A reports A. An empty DOUBLE adds no name.
    const std::vector<TCase> cases = {
        // One name may be a number and a text field; brackets keep a comma in a name.
        {{u"DOUBLE=Price,Qty", u"STRING=Price", u"DOUBLE=[a,b]", u"DOUBLE="},
         "",
         {u"Price", u"Qty", u"a,b"},
         {u"Price"}},
        {{u"DOUBLE=Price", u"DOUBLE= price "}, "Error: Field already exists.|Field=price", {}, {}},
        {{u"STRING=a,b,A"}, "Error: Field already exists.|Field=A", {}, {}},
        {{u"DOUBLE=a=b"}, "Error: Char is reserved: = [ ]|Field=a=b", {}, {}},
        {{u"LANGUAGE=BASICX", u"DOUBLE=Price"}, "Error: Invalid language.|Language=BASICX", {}, {}},
    };
    for (const TCase& c : cases) {
        TStringList input = c.Input;
        // Each case starts with a good language. In the row with BASICX a second LANGUAGE line
        // follows it, and that one must still be read and refused.
        input.insert(input.begin(), u"LANGUAGE=PAS");
        auto command = Db.Command(input);
        TScriptLanguage language = TScriptLanguage::laBasic;
        // Filled beforehand to tell two things apart: a good parse must replace the contents, not
        // add to them, and a failed one must leave them alone.
        TStringList doubles{u"old"};
        TStringList strings{u"old"};
        const bool ok = ParseScriptFields(*command, language, doubles, strings);
        const std::string text = StrToUtf8(StrJoin(c.Input, u"/", false, false, false));
        EXPECT_EQ(Lines(command->Output()), c.Output) << text;
        EXPECT_EQ(ok, c.Output.empty()) << text;
        if (ok) {
            EXPECT_EQ(language, TScriptLanguage::laPascal);
            EXPECT_EQ(doubles, c.Doubles) << text;
            EXPECT_EQ(strings, c.Strings) << text;
        } else {
            // Holds even where a good name came first: in the second row "Price" is accepted
            // before " price " fails, yet nothing of it reaches the caller's list.
            EXPECT_EQ(doubles, TStringList{u"old"}) << text;
        }
    }
    // Edit Script Fields rebuilds both kinds from the lines given alone.
    TScript& calc = Create({u"SCRIPT=Calc", u"LANGUAGE=B", u"DOUBLE=x", u"STRING=y"});
    // Only the first two characters are compared, which leaves open what the answer holds after
    // the OK.
    EXPECT_EQ(
        Call([&](TDataCommand& c) { Scripts().EditScriptFields(c); }, {u"SCRIPT=CALC", u"LANGUAGE=P"}).substr(0, 2),
        "OK");
    EXPECT_EQ(calc.Language(), TScriptLanguage::laPascal);
    EXPECT_TRUE(calc.DoubleOutputs().empty());
    EXPECT_TRUE(calc.StringOutputs().empty());
}

TEST_F(ScriptListTest, SetScriptCutsTrailingEmptyLinesAndCopyTakesNoPermissions) {
    TScript& calc = Create({u"SCRIPT=Calc", u"LANGUAGE=B", u"DOUBLE=x", u"CAPTION1=c"});
    EXPECT_EQ(Call(
                  [&](TDataCommand& c) {
                      // Only the two empty lines at the end go. The empty line in the middle and
                      // the blanks before b belong to the text and stay.
                      Scripts().SetScript({.Script = u"CALC", .Text = {u"a", u"", u"  b", u"", u""}}, c);
                  },
                  {}),
              "OK");
    EXPECT_EQ(calc.Text(), (TStringList{u"a", u"", u"  b"}));
    // Set before the copy is made, so that the count of zero on the copy means the entry was left
    // behind.
    calc.RolePermissions().SetPermission({&Planner}, TPermission::pmRun);

    EXPECT_NE(Call([&](TDataCommand& c) { Scripts().CopyObject(c); }, {u"SCRIPT=CALC", u"COPY=Calc2"}).find("OK"),
              std::string::npos);
    const TScript& copy = *Scripts().FindName(u"Calc2");
    EXPECT_EQ(copy.Text(), calc.Text());
    EXPECT_EQ(copy.Language(), TScriptLanguage::laBasic);
    EXPECT_EQ(copy.DoubleOutputs(), TStringList{u"x"});
    EXPECT_EQ(copy.Caption(0), u"c");
    EXPECT_EQ(copy.RolePermissions().Count(), 0u);

    // A line of nothing but blanks counts as empty too, so this call leaves the script with no
    // lines.
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().SetScript({.Script = u"CALC", .Text = {u" "}}, c); }, {}), "OK");
    EXPECT_TRUE(calc.Text().empty());
    // Delete names every script first: one unknown name deletes nothing.
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().DeleteObjects(c); }, {u"SCRIPT=CALC,NOPE"}),
              "Error: Not found.|Script=NOPE");
    // Calc and its copy are both still there, although CALC stood before the unknown name in the
    // request.
    EXPECT_EQ(Scripts().Count(), 2u);
}

// The run right: the role's entry or the user's own; administrators always; none without either.
TEST_F(ScriptListTest, RunRightComesFromTheRoleTheUserOrAdministration) {
    TScript& calc = Create({u"SCRIPT=Calc", u"LANGUAGE=P"});
    // Nobody has an entry yet. Running, showing and checking must each refuse Ann, and the error
    // gives the script's name as it is stored, Calc, not as it was asked for.
    EXPECT_FALSE(calc.RunAllowed(&Ann));
    EXPECT_EQ(Run({u"SCRIPT=calc"}, &Ann), "Error: No run permission.|Script=Calc");
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().ShowOne(c); }, {u"SCRIPT=calc"}, &Ann),
              "Error: No run permission.|Script=Calc");
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().CheckScript(c, Runner); }, {u"SCRIPT=calc"}, &Ann),
              "Error: No run permission.|Script=Calc");
    // The refusals have to come before the runner is called, not after.
    EXPECT_EQ(Runner.Runs, 0);
    EXPECT_TRUE(calc.RunAllowed(&Root));
    EXPECT_EQ(calc.PermissionString(&Root), u"Run");

    // The entry belongs to the role, so Ann gets the right through Planner while Bob, in Bosses,
    // still has none.
    calc.RolePermissions().SetPermission({&Planner}, TPermission::pmRun);
    EXPECT_TRUE(calc.RunAllowed(&Ann));
    EXPECT_FALSE(calc.RunAllowed(&Bob));
    // Bob's role has no entry, so his own entry is enough by itself.
    calc.UserPermissions().SetPermission({&Bob}, TPermission::pmRun);
    EXPECT_TRUE(calc.RunAllowed(&Bob));
    EXPECT_EQ(Run({u"SCRIPT=calc"}, &Ann), "OK");
    EXPECT_EQ(Runner.Runs, 1);

    // The setters refuse a permission of the read/write kinds, as the core hands it upper-cased.
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().SetRolePermission(c); },
                   {u"PERMISSION=READ", u"SCRIPT=CALC", u"ROLE=PLANNER"}),
              "Error: Invalid permission.|Permission=READ");
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().SetRolePermission(c); },
                   {u"PERMISSION=", u"SCRIPT=CALC", u"ROLE=PLANNER"}),
              "Error: Permission is empty.");
    // NONE takes the role's right away. Ann has no entry of her own, so she loses the right with
    // it.
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().SetRolePermission(c); },
                   {u"PERMISSION=NONE", u"SCRIPT=CALC", u"ROLE=PLANNER"}),
              "OK");
    EXPECT_FALSE(calc.RunAllowed(&Ann));
}

TEST_F(ScriptListTest, RoleAndUserCopiesAndDeletesCarryTheEntries) {
    TScript& calc = Create({u"SCRIPT=Calc", u"LANGUAGE=P"});
    TScript& other = Create({u"SCRIPT=Other", u"LANGUAGE=P"});
    calc.RolePermissions().SetPermission({&Planner}, TPermission::pmRun);
    other.RolePermissions().SetPermission({&Bosses}, TPermission::pmRun);
    calc.UserPermissions().SetPermission({&Ann}, TPermission::pmRun);

    THttpCommandStrings output;
    // Goes through the role list, not the script list: copying a role there must also copy its
    // entries in the scripts.
    TRole* copy = Db.Database->Roles().CopyRole(output, u"Planner", u"Planner2");
    ASSERT_NE(copy, nullptr) << Lines(output);
    EXPECT_EQ(calc.RolePermissions().RunPermission(copy), TPermission::pmRun);
    // A role without an entry copies nothing; copying onto a role replaces its entry.
    EXPECT_EQ(other.RolePermissions().RunPermission(copy), TPermission::pmNone);
    // The new role gets an entry in Other, then Planner, which has none there, is copied onto it.
    // The entry has to survive, since there is nothing to replace it with.
    other.RolePermissions().SetPermission({copy}, TPermission::pmRun);
    other.RolePermissions().CopyRole(Planner, *copy);
    EXPECT_EQ(other.RolePermissions().RunPermission(copy), TPermission::pmRun);
    // Copies over all scripts at once: Bosses gains Planner's entry in Calc and keeps its own in
    // Other, where Planner has none.
    Scripts().CopyRole(Planner, Bosses);
    EXPECT_EQ(calc.RolePermissions().RunPermission(&Bosses), TPermission::pmRun);
    EXPECT_EQ(other.RolePermissions().RunPermission(&Bosses), TPermission::pmRun);

    // The same through the user list: the new user takes over Ann's own entry in Calc.
    TUser* ann2 = Db.Database->Users().CopyUser(output, u"Ann", u"Ann2", u"pw");
    ASSERT_NE(ann2, nullptr) << Lines(output);
    EXPECT_EQ(calc.UserPermissions().RunPermission(*ann2), TPermission::pmRun);

    // Before this, Calc has entries for Planner, the copy and Bosses, and Other has two, for
    // Bosses and the copy. Deleting the role takes one from each, which leaves 2 and 1.
    Db.Database->Roles().DeleteRoles({copy});
    EXPECT_EQ(calc.RolePermissions().Count(), 2u);
    EXPECT_EQ(other.RolePermissions().Count(), 1u);
    // Called on the script list itself, with both users in one call, so both entries of Calc go
    // together.
    Scripts().DeleteUser({&Ann, ann2});
    EXPECT_EQ(calc.UserPermissions().Count(), 0u);
}

TEST_F(ScriptListTest, RunInputsAreReadInOrderIntoExactNames) {
    struct TCase {
        TStringList Input;
        std::string Output;  // the error, or the inputs
    };
    // Brackets keep the point of 12.5 and the comma of "Berlin, Paris" inside a value; without
    // them both are refused. A numbered parameter fills two names, so DOUBLEINPUT3=7 sets Double3
    // and DoubleInput3. DOUBLEINPUT1 without a value reads as 1, while [a].[] keeps an empty text.
    // A bad number is reported by the name of its input.
    const std::vector<TCase> cases = {
        {{u"DOUBLEINPUT=[Price].[12.5],[Qty].[3]"}, "Price=12.5 Qty=3"},
        {{u"DOUBLEINPUT=Price.12.5"}, "Error: Invalid input."},
        {{u"DOUBLEINPUT=[Price].[abc]"}, "Error: Invalid number.|Number=Price"},
        {{u"DOUBLEINPUT3=7"}, "Double3=7 DoubleInput3=7"},
        {{u"DOUBLEINPUT1="}, "Double1=1 DoubleInput1=1"},
        {{u"STRINGINPUT=[City].[Berlin, Paris]"}, "City='Berlin, Paris'"},
        {{u"STRINGINPUT=City.Berlin, Paris"}, "Error: Invalid input."},
        {{u"STRINGINPUT50=x y", u"STRINGINPUT=[a].[]"}, "String50='x y' StringInput50='x y' a=''"},
        // A later value replaces an earlier one; the kinds share the names.
        {{u"DOUBLEINPUT=[a].[1]", u"STRINGINPUT=[a].[t]", u"DOUBLEINPUT=[b].[2],[b].[3]"}, "a='t' b=3"},
        // Entries of nothing but blanks, points and brackets are passed over.
        {{u"DOUBLEINPUT=[x].[1], ,[].[]"}, "x=1"},
    };
    for (const TCase& c : cases) {
        auto command = Db.Command(c.Input);
        // Starts with a value although no case gives a CUSTOMID, so the check at the end of the
        // loop shows that the parse clears it, in the refused cases too.
        TString customId = u"left";
        TScriptInput input;
        const bool ok = ParseScriptInput(*command, customId, input);
        const std::string text = StrToUtf8(StrJoin(c.Input, u"/", false, false, false));
        // A good case is compared by its inputs and a refused one by its error line, so an
        // unexpected error appears in the failure message.
        EXPECT_EQ(ok ? InputText(input) : Lines(command->Output()), c.Output) << text;
        EXPECT_EQ(customId, u"");
    }
}

// What the runner gets is a copy made under the read lock, handed over with the lock released;
// an input error stops the run before the runner.
TEST_F(ScriptListTest, RunHandsTheRunnerACopyWithoutTheLock) {
    TScript& calc = Create({u"SCRIPT=Calc", u"LANGUAGE=B", u"DOUBLE=Total", u"STRING=Note"});
    calc.SetText({u"x = 1"});
    // Calc has no permission entries; the command names no user and still gets through to the
    // runner.
    EXPECT_EQ(Run({u"SCRIPT=CALC", u"CUSTOMID=job1", u"DOUBLEINPUT=[a].[2]"}), "OK");
    EXPECT_FALSE(Runner.LockHeld);
    EXPECT_EQ(Runner.Source.Script, u"Calc");
    EXPECT_EQ(Runner.Source.Language, TScriptLanguage::laBasic);
    EXPECT_EQ(*Runner.Source.Text, TStringList{u"x = 1"});
    EXPECT_EQ(Runner.Source.DoubleOutputs, TStringList{u"Total"});
    EXPECT_EQ(Runner.Source.StringOutputs, TStringList{u"Note"});
    EXPECT_EQ(Runner.CustomId, u"job1");
    EXPECT_EQ(InputText(Runner.Input), "a=2");
    EXPECT_EQ(Runner.Registry, &Db.Database->RunScripters());
    // An edit after the start replaces the script's text; the run keeps the one it started with.
    calc.SetText({u"x = 2"});
    // The runner kept the source but reaches the lines through a pointer. They must still be the
    // old ones, so SetText has to put new text in place and not change the lines a run is holding.
    EXPECT_EQ(*Runner.Source.Text, TStringList{u"x = 1"});
    EXPECT_EQ(calc.Text(), TStringList{u"x = 2"});
    // Puts back the text that the last check of this test expects.
    calc.SetText({u"x = 1"});

    EXPECT_EQ(Run({u"SCRIPT=CALC", u"DOUBLEINPUT=[a].[x]"}), "Error: Invalid number.|Number=a");
    EXPECT_EQ(Run({u"SCRIPT=NOPE"}), "Error: Not found.|Script=NOPE");
    // Still the one run from above: the bad number and the unknown script were both answered
    // before the runner.
    EXPECT_EQ(Runner.Runs, 1);

    // A stopped database answers nothing and runs nothing.
    Db.Database->Lock().Stop();
    // Not even an error line is written when the lock is stopped.
    EXPECT_EQ(Run({u"SCRIPT=CALC"}), "");
    EXPECT_EQ(Runner.Runs, 1);
    // Opens the lock again; the checks below need a database that answers.
    Db.Database->Lock().Reset();

    // Check Script compiles the lines given, untrimmed, in the script's language; the source stays.
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().CheckScript(c, Runner); }, {u"SCRIPT=CALC", u"TEXT=a  ", u"TEXT="}),
              "OK");
    // The blanks after a and the empty last line arrive as they were given, whereas SetScript
    // would have cut the empty line.
    EXPECT_EQ(Runner.Text, (TStringList{u"a  ", u""}));
    EXPECT_EQ(Runner.Language, TScriptLanguage::laBasic);
    EXPECT_EQ(Call([&](TDataCommand& c) { Scripts().CheckScript(c, Runner); }, {u"SCRIPT=CALC", u"TEXT=bad"}),
              "Error: Script error.");
    // Two checks with other lines have gone by and the stored text is unchanged.
    EXPECT_EQ(calc.Text(), TStringList{u"x = 1"});
}

// A run as the registry sees it; halting it is all it does.
class TFakeRun : public TScriptRun {
public:
    // Whether it counts as running is fixed here for good; halting does not change it. False
    // stands for a run that is registered but has not begun.
    TFakeRun(TString runId, TString customId, bool running = true)
        : FRunId(std::move(runId)), FCustomId(std::move(customId)), FRunning(running) {}
    const TString& RunId() const override { return FRunId; }
    const TString& Script() const override { return FScript; }
    const TString& Language() const override { return FLanguage; }
    const TString& User() const override { return FUser; }
    // A day number with the time as its fraction: the listings below show it as 2025-12-09
    // 12:00:00, the half being noon.
    double Started() const override { return 46000.5; }
    const TString& CustomId() const override { return FCustomId; }
    // Sets the flag and nothing more. The run stays registered until somebody calls
    // DeleteScripter, as the tests do on its behalf.
    void Halt() override { FHalted = true; }
    bool Running() const override { return FRunning; }
    bool Halted() const override { return FHalted; }

    // Atomic because the stop test sets it on one thread while another polls it. Public so that a
    // test can start with a run that is already halted.
    std::atomic<bool> FHalted{false};

private:
    TString FRunId;
    TString FCustomId;
    TString FScript = u"Calc";
    TString FLanguage = u"Pascal";
    TString FUser = u"Ann";
    bool FRunning;
};

class RunScripterListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"RunScripterListTest"};
    TRunScripterList& Registry = Db.Database->RunScripters();

    // The field list sets the columns and their order in each record. The result is the records
    // followed by the statistic line, so one comparison covers both.
    std::string Show(const TStringList& input) {
        auto command = Db.Command(input, {{u"Script", TFieldKind::fkString},
                                          {u"Language", TFieldKind::fkString},
                                          {u"User", TFieldKind::fkString},
                                          {u"Started", TFieldKind::fkString},
                                          {u"CustomID", TFieldKind::fkString},
                                          {u"RunID", TFieldKind::fkString}});
        Registry.ShowRunningScripts(*command);
        return test::Records(*command) + " " + Lines(command->Statistic());
    }
    std::string StopRun(const TStringList& input) {
        auto command = Db.Command(input);
        Registry.StopRunningScript(*command);
        return Lines(command->Output());
    }
};

TEST_F(RunScripterListTest, RunsAreListedInIdOrderFoundIgnoringCaseAndHalted) {
    // Registered below in the order BBBB, AAAA, against the order in which they must be listed.
    TFakeRun b(u"BBBB", u"job2");
    TFakeRun a(u"AAAA", u"job1");
    TFakeRun empty(u"", u"none");
    Registry.InsertScripter(b);
    Registry.InsertScripter(a);
    Registry.InsertScripter(a);
    Registry.InsertScripter(empty);
    // Four inserts leave two entries: the second insert of a changes nothing, and a run with an
    // empty id is not taken in.
    EXPECT_EQ(Registry.Count(), 2u);

    EXPECT_EQ(Show({}), R"([["Calc","Pascal","Ann","2025-12-09 12:00:00","job1","AAAA"],)"
                        R"(["Calc","Pascal","Ann","2025-12-09 12:00:00","job2","BBBB"]] Records=2)");
    // The search ignores case and looks at the custom id as well.
    EXPECT_EQ(Show({u"FIND=JOB2"}), R"([["Calc","Pascal","Ann","2025-12-09 12:00:00","job2","BBBB"]] Records=1)");
    // The limit keeps the first record in id order, and the statistic counts what was listed, not
    // what is registered.
    EXPECT_EQ(Show({u"MAXRECORDS=1"}), R"([["Calc","Pascal","Ann","2025-12-09 12:00:00","job1","AAAA"]] Records=1)");
    // A limit of 0 must not cut the list to nothing. The pattern matches the start time as it is
    // shown, and "[[" means that at least one record came.
    EXPECT_EQ(Show({u"MAXRECORDS=0", u"FIND=2025-12%"}).substr(0, 2), "[[");

    // The id is trimmed and matched ignoring case. Stopping halts this run alone and leaves it
    // registered, which is why it is deleted separately below.
    EXPECT_EQ(StopRun({u"RUNID= bbbb "}), "OK");
    EXPECT_TRUE(b.Halted());
    EXPECT_FALSE(a.Halted());
    Registry.DeleteScripter(b);
    EXPECT_EQ(StopRun({u"RUNID=bbbb"}), "Error: Script RunID not found.|RunID=bbbb");
    EXPECT_EQ(Registry.Count(), 1u);
    Registry.DeleteScripter(a);
    EXPECT_EQ(Show({}), "[] Records=0");
}

// Many runs, registered from many threads in no order, are listed in id order all the same;
// a run that is not the one registered under its id leaves nothing when it unregisters.
TEST_F(RunScripterListTest, ManyRunsAreListedInIdOrder) {
    std::vector<std::unique_ptr<TFakeRun>> runs;
    for (int i = 0; i < 64; ++i) {
        // 37 and 64 share no factor, so each number from 0 to 63 comes up exactly once: 0, 37, 10,
        // 47 and so on.
        const int n = (i * 37) % 64;  // a shuffle
        // The id has two letters, so that sorting by id equals sorting by number: 37 gives "BL",
        // from 37 / 26 = 1 and 37 % 26 = 11. The custom id carries the number itself.
        runs.push_back(std::make_unique<TFakeRun>(
            TString(1, static_cast<char16_t>(u'A' + n / 26)) + TString(1, static_cast<char16_t>(u'A' + n % 26)),
            IntToStr(n)));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread takes every fourth run from its own start, 16 apiece, so no run is
            // inserted twice and the vector is only read.
            for (size_t i = static_cast<size_t>(t); i < runs.size(); i += 4) Registry.InsertScripter(*runs[i]);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(Registry.Count(), 64u);
    // Borrows the id of a registered run. Its insert must not push the real one out, and its
    // delete must compare the run itself and not just the id; otherwise the count would fall to
    // 63.
    TFakeRun impostor(runs[5]->RunId(), u"other");
    Registry.InsertScripter(impostor);
    Registry.DeleteScripter(impostor);
    EXPECT_EQ(Registry.Count(), 64u);

    const std::string listed = Show({});
    std::string expected = "[";
    // Builds the expected listing from the plain numbers 0 to 63, with a comma before each record
    // but the first. It does not depend on the order in which the threads inserted.
    for (int n = 0; n < 64; ++n)
        expected += std::string(n ? "," : "") + R"(["Calc","Pascal","Ann","2025-12-09 12:00:00",")" +
                    std::to_string(n) + R"(",")" + std::string(1, static_cast<char>('A' + n / 26)) +
                    std::string(1, static_cast<char>('A' + n % 26)) + R"("])";
    EXPECT_EQ(listed, expected + "] Records=64");
    for (const auto& run : runs) Registry.DeleteScripter(*run);
    EXPECT_EQ(Registry.Count(), 0u);
    EXPECT_EQ(Show({}), "[] Records=0");
}

// The stop halts what runs, sweep after sweep, until the runs have left; a run that never leaves
// is given up after the limit, and the list forgets it.
TEST_F(RunScripterListTest, StopHaltsTheRunsAndWaitsForThemToLeave) {
    // Registered but not running, so the stop has to wait for it without halting it.
    TFakeRun waiting(u"A1", u"", false);
    TFakeRun running(u"B2", u"");
    Registry.InsertScripter(waiting);
    Registry.InsertScripter(running);
    // Plays the part of the runs: it waits until the stop has halted the running one, then
    // unregisters both. Without the halt it would loop on and the stop would wait in vain.
    std::thread runs([&] {
        while (!running.Halted()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Registry.DeleteScripter(running);
        Registry.DeleteScripter(waiting);
    });
    Registry.Stop();
    // Joined before the checks, because the thread uses the registry and both runs, which are
    // locals of this test.
    runs.join();
    EXPECT_EQ(Registry.Count(), 0u);
    EXPECT_FALSE(waiting.Halted());

    TFakeRun stuck(u"C3", u"");
    // Already halted and with nobody to unregister it, so only the time limit can end the stop
    // below.
    stuck.FHalted = true;
    Registry.InsertScripter(stuck);
    // A short limit of 30 milliseconds keeps the test quick, as the whole of it has to pass.
    Registry.Stop(std::chrono::milliseconds(30));
    EXPECT_EQ(Registry.Count(), 0u);
    // A run may still unregister after the list has forgotten it; the call then finds no entry to
    // remove.
    Registry.DeleteScripter(stuck);
}

}  // namespace
}  // namespace molvex

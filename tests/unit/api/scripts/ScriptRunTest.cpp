#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "api/scripts/ScripterRunner.h"
#include "foundation/UtilDate.h"
#include "unit/api/scripts/ScriptFixture.h"

namespace molvex {
namespace {

using test::TScriptFixture;

TStringList Lines(const std::string& text) {
    TStringList lines;
    StrSplitLines(Utf8ToStr(text), lines);
    return lines;
}

// Runs the text and answers the text field Name of the first record, or "error: " and the
// message of the script's error.
std::string RunCase(TScriptFixture& f, TScriptLanguage language, const std::string& text) {
    f.NewRun(language);
    f.Caller.Output().Clear();
    f.Scripter->SetSource(Lines(text));
    if (!f.Scripter->RunScript(f.Caller)) return "error: " + StrToUtf8(f.Scripter->Error());
    return StrToUtf8(f.Scripter->Output().GetOutput(u"Name", 0).ToStringOrEmpty());
}

TEST(ScriptRun, TheLibraryAnswersAlikeInPascalAndBasic) {
    TScriptFixture f;
    const struct {
        const char* What;
        const char* Pascal;
        const char* Basic;
        const char* Expected;
    } cases[] = {
        {"Round halves to even", "AddOutput; SetOutput('Name', Round(2.5));",
         "AddOutput\nSetOutput \"Name\", Round(2.5)", "2"},
        {"RoundTo to hundreds", "AddOutput; SetOutput('Name', RoundTo(1234, -2));",
         "AddOutput\nSetOutput \"Name\", RoundTo(1234, -2)", "1200"},
        {"StrToInt of a text with a letter", "AddOutput; SetOutput('Name', StrToInt('12a'));",
         "AddOutput\nSetOutput \"Name\", StrToInt(\"12a\")", "error: '12a' is not a valid integer value"},
        {"FromString", "AddOutput; Strings1.FromString('a;;b;', ';'); SetOutput('Name', Strings1.ToString('|'));",
         "AddOutput\nStrings1.FromString \"a;;b;\", \";\"\nSetOutput \"Name\", Strings1.ToString(\"|\")", "a||b"},
        {"FromQuotedString",
         "AddOutput; Strings1.FromQuotedString('\"x;y\";\"say \"\"hi\"\"\"', ';'); SetOutput('Name', "
         "Strings1.ToString('|'));",
         "AddOutput\nStrings1.FromQuotedString \"\"\"x;y\"\";\"\"say \"\"\"\"hi\"\"\"\"\"\"\", \";\"\n"
         "SetOutput \"Name\", Strings1.ToString(\"|\")",
         "x;y|say \"hi\""},
        {"FromRegEx ignoring case",
         "AddOutput; if Strings1.FromRegEx('Order 42', 'order (\\d+)', 'CaseLess') then SetOutput('Name', "
         "Strings1.Line[1]);",
         "AddOutput\nIf Strings1.FromRegEx(\"Order 42\", \"order (\\d+)\", \"CaseLess\") Then SetOutput \"Name\", "
         "Strings1.Line(1)",
         "42"},
        {"Values",
         "AddOutput; Strings1.Values['a'] := '1'; Strings1.Values['b'] := '2'; Strings1.Values['a'] := '';\n"
         "SetOutput('Name', Strings1.Text + Strings1.Values['b'] + Strings1.Values['none']);",
         "AddOutput\nStrings1.Values(\"a\") = \"1\"\nStrings1.Values(\"b\") = \"2\"\nStrings1.Values(\"a\") = \"\"\n"
         "SetOutput \"Name\", Strings1.Text & Strings1.Values(\"b\") & Strings1.Values(\"none\")",
         "b=2\r\n2"},
        {"Insert into a sorted list", "Strings1.Sorted := True; Strings1.Insert(0, 'x');",
         "Strings1.Sorted = True\nStrings1.Insert 0, \"x\"", "error: Operation not allowed on sorted list"},
        {"Run and Add of Command1",
         "AddOutput; Command1.Add('Test'); Command1.Add('Do=2');\n"
         "if Command1.Run then SetOutput('Name', Command1.Value(0, 0) + Command1.FieldName(0));",
         "AddOutput\nCommand1.Add \"Test\"\nCommand1.Add \"Do=2\"\n"
         "If Command1.Run Then SetOutput \"Name\", Command1.Value(0, 0) & Command1.FieldName(0)",
         "Do2Test"},
        {"Run with the input as its argument, then a failing Add",
         "AddOutput; Command1.Run('Test' + #13#10 + 'Do=3'); r := Command1.FieldValue(0, 'Test');\n"
         "Command1.Add('Bad=1'); if Command1.Run then r := r + '/ran' else r := r + '/failed';\n"
         "SetOutput('Name', r + '/' + IntToStr(Command1.FieldCount) + Command1.Output);",
         "AddOutput\nCommand1.Run \"Test\" & Chr(13) & Chr(10) & \"Do=3\"\nr = Command1.FieldValue(0, \"Test\")\n"
         "Command1.Add \"Bad=1\"\nIf Command1.Run Then r = r & \"/ran\" Else r = r & \"/failed\"\n"
         "SetOutput \"Name\", r & \"/\" & IntToStr(Command1.FieldCount) & Command1.Output",
         "Do3/failed/0Error: Wrong parameter.\r\nParameter=BAD=1\r\n"},
        {"GetInput is exact",
         "AddOutput; SetOutput('Name', VarToStr(GetInput('Price')) + VarToStr(GetInput('price')));",
         "AddOutput\nSetOutput \"Name\", VarToStr(GetInput(\"Price\")) & VarToStr(GetInput(\"price\"))", "12.5"},
        {"the run's constants", "AddOutput; SetOutput('Name', User + ServerHost + IntToStr(ServerPort));",
         "AddOutput\nSetOutput \"Name\", User & ServerHost & IntToStr(ServerPort)", "Annlocalhost8700"},
    };
    f.Input[u"Price"] = 12.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RunCase(f, TScriptLanguage::laPascal, "var r: string;\nbegin\n" + std::string(c.Pascal) + "\nend."),
                  c.Expected);
        EXPECT_EQ(RunCase(f, TScriptLanguage::laBasic, "Dim r\n" + std::string(c.Basic)), c.Expected);
    }
}

// Inc and Dec are the library's functions: they give the argument plus or minus one, take a value
// as well as a variable, and leave a variable as it was.
TEST(ScriptRun, IncAndDecGiveTheNextValueAndChangeNothing) {
    TScriptFixture f;
    const struct {
        const char* What;
        const char* Pascal;
        const char* Basic;
        const char* Expected;
    } cases[] = {
        {"a variable", "x := 5; y := Inc(x); z := Dec(x); r := IntToStr(x) + '/' + IntToStr(y) + '/' + IntToStr(z);",
         "x = 5\ny = Inc(x)\nz = Dec(x)\nr = x & \"/\" & y & \"/\" & z", "5/6/4"},
        {"a value", "r := IntToStr(Inc(5)) + '/' + IntToStr(Dec(5)) + '/' + IntToStr(Inc(Dec(-1)));",
         "r = Inc(5) & \"/\" & Dec(5) & \"/\" & Inc(Dec(-1))", "6/4/-1"},
        {"called as a statement", "x := 5; Inc(x); Dec(x); Dec(x); r := IntToStr(x);",
         "x = 5\nInc x\nDec(x)\nDec x\nr = x", "5"},
        {"a second argument", "x := 5; Inc(x, 2);", "x = 5\nInc x, 2", "error: Too many actual parameters: Inc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(RunCase(f, TScriptLanguage::laPascal,
                          "var r: string; x, y, z: Integer;\nbegin\n" + std::string(c.Pascal) +
                              "\nAddOutput; SetOutput('Name', r);\nend."),
                  c.Expected);
        EXPECT_EQ(RunCase(f, TScriptLanguage::laBasic,
                          "Dim r\n" + std::string(c.Basic) + "\nAddOutput\nSetOutput \"Name\", r"),
                  c.Expected);
    }
}

TEST(ScriptRun, ErrorsAnswerTheScriptErrorBlock) {
    TScriptFixture f;
    f.Scripter->SetSource({u"begin", u"  AddOutput;", u"  x := ;", u"end."});
    EXPECT_FALSE(f.Scripter->CompileScript(f.Caller));
    const TStringList& output = f.Caller.Output().Lines();
    ASSERT_EQ(output.size(), 6u);
    EXPECT_EQ(output[0], u"Error: Script error.");
    EXPECT_EQ(output[1], u"");
    EXPECT_FALSE(output[2].empty());
    EXPECT_EQ(output[3], u"");
    EXPECT_EQ(output[4], u"Row: 3");
    EXPECT_TRUE(output[5].starts_with(u"Column: ")) << StrToUtf8(output[5]);

    // A run-time error names the row of the call.
    f.NewRun(TScriptLanguage::laBasic);
    f.Caller.Output().Clear();
    f.Scripter->SetSource({u"Dim a", u"a = 1", u"RaiseError \"Stop here.\""});
    EXPECT_FALSE(f.Scripter->RunScript(f.Caller));
    EXPECT_EQ(f.Caller.Output().Lines()[2], u"Stop here.");
    EXPECT_EQ(f.Caller.Output().Lines()[4], u"Row: 3");

    // An empty text compiles; a fresh run has no error lines yet.
    f.NewRun();
    EXPECT_TRUE(f.Scripter->CompileScript(f.Caller));
    EXPECT_EQ(f.Scripter->ErrorRow(), u"");
}

TEST(ScriptRun, LimitsEndTheRun) {
    const struct {
        const char* What;
        int Seconds;
        int Megabytes;
        const char* Text;
        TString Message;
    } cases[] = {
        {"an endless loop", 1, 64, "begin while True do ; end.", u"Time limit exceeded."},
        {"an endless loop in try", 1, 64, "begin try while True do ; except end; end.", u"Time limit exceeded."},
        {"a sleep past the deadline", 1, 64, "begin Sleep(600000); end.", u"Time limit exceeded."},
        {"a doubling string", 60, 4, "var s: string; begin s := 'x'; while True do s := s + s; end.",
         u"Memory limit exceeded."},
        {"a growing list", 60, 4,
         "var s: string; begin s := 'x'; while Length(s) < 10000 do s := s + s; while True do Strings1.Add(s); end.",
         u"Memory limit exceeded."},
        {"endless recursion", 60, 64, "procedure P; begin P; end; begin P; end.", u"Stack overflow."},
        {"the input lines of a command", 60, 4,
         "var s: string; i: integer; begin s := 'x'; while Length(s) < 65536 do s := s + s;\n"
         "for i := 1 to 100 do Command1.Add(s); end.",
         u"Memory limit exceeded."},
        // Each answer holds 190 records, some 100 kilobytes.
        {"the answers the commands hold", 60, 1,
         "const S = 'Show Script Commands';\nbegin\n"
         "Command1.Run(S); Command2.Run(S); Command3.Run(S); Command4.Run(S); Command5.Run(S);\n"
         "Command6.Run(S); Command7.Run(S); Command8.Run(S); Command9.Run(S); Command10.Run(S);\n"
         "Command11.Run(S); Command12.Run(S); Command13.Run(S); Command14.Run(S); Command15.Run(S);\n"
         "Command16.Run(S); Command17.Run(S); Command18.Run(S); Command19.Run(S); Command20.Run(S);\nend.",
         u"Memory limit exceeded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptFixture f;
        f.Host->Facts.ScriptMaxSeconds = c.Seconds;
        f.Host->Facts.ScriptMaxMegabytes = c.Megabytes;
        f.NewRun();
        f.Scripter->SetSource(Lines(c.Text));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(f.Scripter->RunScript(f.Caller));
        EXPECT_EQ(f.Scripter->Error(), c.Message);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

// The number and date formats of the library, built at their final length: the digits, the
// padding zeros, grouping, sections and exponents, the letters and the host's names. A format of
// 224 characters is taken, as the visual function takes it; a longer one is refused.
TEST(ScriptRun, FormatFloatAndFormatDateTime) {
    TScriptFixture f;
    const TString pattern224(224, u'#');
    const struct {
        TString Format;
        double Value;
        TString Expected;
    } numbers[] = {
        {u"#,##0.00", 1234.5, u"1,234.50"},
        {u"#,##0.00", -1234.5, u"-1,234.50"},
        {u"#,##0", 1234567, u"1,234,567"},
        {u"#,0000000", 123, u"0,000,123"},
        {u"000", 7, u"007"},
        {u"#.##", 0.5, u".5"},
        {u"0.00E+00", 1234.5, u"1.23E+03"},
        {u"0.0;(0.0);zero", -2, u"(2.0)"},
        {u"0.0;(0.0);zero", 0, u"zero"},
        {u"'$' #,##0", 1234, u"$ 1,234"},
        {pattern224.substr(1) + u"0", 5, u"5"},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(StrToUtf8(c.Format));
        EXPECT_EQ(f.Call(u"FormatFloat", {TScriptValue(c.Format), TScriptValue(c.Value)}).ToString(), c.Expected);
    }
    EXPECT_EQ(f.ErrorOf(u"FormatFloat", {TScriptValue(pattern224 + u"0"), TScriptValue(5.0)}),
              u"The format of FormatFloat is longer than 224 characters.");
    // Every digit of a large number with as many places as a format can ask for: 301 before the
    // point, 200 after it.
    const TString large =
        f.Call(u"FormatFloat", {TScriptValue(u"0." + TString(200, u'0')), TScriptValue(1e300)}).ToString();
    EXPECT_EQ(large.size(), 502u);
    EXPECT_EQ(large.substr(301), u"." + TString(200, u'0'));

    double moment = 0;
    ASSERT_TRUE(TryEncodeDateTime(2026, 3, 5, 14, 7, 9, 0, moment));
    const struct {
        TString Format;
        TString Expected;
    } dates[] = {
        {u"yyyy-mm-dd hh:nn:ss", u"2026-03-05 14:07:09"},
        {u"dddd, mmmm d", u"Thursday, March 5"},
        {u"hh:nn AM/PM", u"02:07 PM"},
        {u"'day' d 'of' yy", u"day 5 of 26"},
        {u"c", u"3/5/2026 14:07:09"},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(StrToUtf8(c.Format));
        EXPECT_EQ(f.Call(u"FormatDateTime", {TScriptValue(c.Format), TScriptValue::DateTime(moment)}).ToString(),
                  c.Expected);
    }
}

// Library calls whose work grew faster than what they make, or that looked at the run's limits
// only before they started: each ends within the run's time, with its answer or its refusal.
// Inputs are built by doubling, which takes no time; the searches pit a text of "a" against a
// pattern of "a" ending in "b", where a search that compares at every place takes the text's
// length times the pattern's.
TEST(ScriptRun, LibraryCallsEndWithinTheRunsLimits) {
    const std::string texts =
        "var s, p, r: string; i: integer;\nbegin\n"
        "  s := 'a'; while Length(s) < 131072 do s := s + s;\n"
        "  p := Copy(s, 1, 65536) + 'b';\n";
    // A hundred thousand lines in falling order: each one added alone goes before all the others.
    std::string falling;
    for (int i = 99999; i >= 0; --i) falling += "line " + std::to_string(100000 + i) + "\r\n";
    const struct {
        const char* What;
        std::string Text;
        std::string Expected;
        std::string File = {};
    } cases[] = {
        {"FormatFloat with a format of 2^20 zeros",
         "var f: string;\nbegin\n  f := '0'; while Length(f) < 1048576 do f := f + f;\n"
         "  AddOutput; SetOutput('Name', FormatFloat(f, 1));\nend.",
         "error: The format of FormatFloat is longer than 224 characters."},
        {"Pos", texts + "  AddOutput; SetOutput('Name', IntToStr(Pos(p, s)) + '/' + IntToStr(Pos(p, s + p)));\nend.",
         "0/131073"},
        {"StrReplace", texts + "  AddOutput; SetOutput('Name', IntToStr(Length(StrReplace(s + p, p, 'x'))));\nend.",
         "131073"},
        {"FromString",
         texts + "  Strings1.FromString(s + p + 'c', p);\n"
                 "  AddOutput; SetOutput('Name', IntToStr(Strings1.Count) + Strings1.Line[1]);\nend.",
         "2c"},
        {"FromQuotedString",
         texts + "  Strings1.FromQuotedString(s + p + 'c', p);\n"
                 "  AddOutput; SetOutput('Name', IntToStr(Strings1.Count) + Strings1.Line[1]);\nend.",
         "2c"},
        {"Text at a long line break",
         texts + "  Strings1.LineBreak := p; Strings1.Text := s + p + 'c';\n"
                 "  AddOutput; SetOutput('Name', IntToStr(Strings1.Count) + Strings1.Line[1]);\nend.",
         "2c"},
        // Each place a match may start at walks to the end of the text: a match past the run's
        // time ends with it.
        {"FromRegEx",
         "var s: string;\nbegin\n  s := 'a'; while Length(s) < 262144 do s := s + s;\n"
         "  Strings1.FromRegEx(s + 'cb', 'a*b');\nend.",
         "error: Time limit exceeded."},
        {"a file into a sorted list",
         "begin Strings1.Sorted := True; Strings1.AddFromFile('lines.txt');\n"
         "  AddOutput; SetOutput('Name', IntToStr(Strings1.Count) + Strings1.Line[0]);\nend.",
         "100000line 100000", falling},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptFixture f;
        f.Host->Facts.ScriptMaxSeconds = 2;
        f.Host->Facts.ScriptMaxMegabytes = 64;
        if (!c.File.empty()) f.WriteFile(f.Files / "lines.txt", c.File);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunCase(f, TScriptLanguage::laPascal, c.Text), c.Expected);
        // Loose: the limit is two seconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    }
}

// This process's resident size, in bytes.
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// A single call that would make a gigabyte of text under a limit of 64 megabytes is refused
// before the text is made: the process never grows by anything near it.
TEST(ScriptRun, AResultPastTheMemoryLimitIsNeverBuilt) {
    // 131,072 characters (or lines), each replaced by or joined with 4,096.
    const std::string prelude =
        "var s, t, r: string; i: integer;\nbegin\n"
        "  s := 'x'; while Length(s) < 131072 do s := s + s;\n"
        "  t := 'y'; while Length(t) < 4096 do t := t + t;\n";
    const std::string lines = "  for i := 1 to 131072 do Strings1.Add('x');\n";
    const struct {
        const char* What;
        std::string Text;
    } cases[] = {
        {"StrReplace", prelude + "  r := StrReplace(s, 'X', t);\nend."},
        {"Text with a long line break", prelude + lines + "  Strings1.LineBreak := t; r := Strings1.Text;\nend."},
        {"ToString with a long separator", prelude + lines + "  r := Strings1.ToString(t);\nend."},
        // Each "c" a date and a time, each "t" a time.
        {"FormatDateTime",
         "var f, r: string;\nbegin f := 'ct'; while Length(f) < 8388608 do f := f + f;\n"
         "  r := FormatDateTime(f, Now);\nend."},
        // Each entry a line and, while it is read, a list of its parts.
        {"FromAttributeString",
         "var s: string;\nbegin s := 'a,'; while Length(s) < 16777216 do s := s + s;\n"
         "  Strings1.FromAttributeString(s);\nend."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TScriptFixture f;
        f.Host->Facts.ScriptMaxMegabytes = 64;
        f.NewRun();
        f.Scripter->SetSource(Lines(c.Text));
        const size_t before = ResidentBytes();
        std::atomic<size_t> highest{before};
        std::atomic<bool> done{false};
        std::thread watch([&] {
            while (!done) {
                highest = std::max(highest.load(), ResidentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_FALSE(f.Scripter->RunScript(f.Caller));
        done = true;
        watch.join();
        EXPECT_EQ(f.Scripter->Error(), u"Memory limit exceeded.");
        EXPECT_LT(highest.load() - before, size_t{256} << 20);
    }
}

// A text of some hundred thousand lines takes seconds to compile; the compile is part of the
// run, and ends at its deadline and at a halt as the run does.
TEST(ScriptRun, ALongCompileEndsAtTheDeadlineAndAtAHalt) {
    const auto text = [](const TString& last) {
        TStringList lines{u"var x: integer;", u"begin"};
        lines.insert(lines.end(), 400000, u"x := x + 1;");
        lines.insert(lines.end(), {u"AddOutput;", last, u"end."});
        return lines;
    };
    {
        TScriptFixture f;
        f.Host->Facts.ScriptMaxSeconds = 1;
        f.NewRun();
        f.Scripter->SetSource(text(u"x := 1;"));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(f.Scripter->RunScript(f.Caller));
        EXPECT_EQ(f.Scripter->Error(), u"Time limit exceeded.");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    }
    {
        TScriptFixture f;
        f.NewRun();
        f.Scripter->SetSource(text(u"x := 2;"));
        const auto start = std::chrono::steady_clock::now();
        std::thread halt([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            f.Scripter->Halt();
        });
        // A halted run answers as far as it came: here without a record.
        EXPECT_TRUE(f.Scripter->RunScript(f.Caller));
        halt.join();
        EXPECT_EQ(f.Scripter->Output().RecordsCount(), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    }
}

TEST(ScriptRun, RunnerRegistersAnswersAndHalts) {
    TScriptFixture f;
    TScriptRunSource source;
    source.Script = u"Calc";
    source.Language = TScriptLanguage::laPascal;
    source.Text = std::make_shared<const TStringList>(
        TStringList{u"begin", u"  AddOutput; AddOutput;", u"  SetOutput('Total', GetInput('a') + GetInput('b'), 0);",
                    u"  Sleep(600000);", u"end."});
    source.DoubleOutputs = {u"Total"};
    TScriptInput input{{u"a", 2.0}, {u"b", 3.0}};
    std::vector<std::string> calls;
    std::thread halt;
    TScripterRunner::RunScripter(f.Caller, source, u"job1", input, [&](TScriptRun& run, bool registered) {
        calls.push_back((registered ? "insert " : "delete ") + StrToUtf8(run.Script() + u"/" + run.CustomId()));
        if (registered) {
            halt = std::thread([&run] {
                while (!run.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                run.Halt();
            });
        }
    });
    halt.join();
    EXPECT_EQ(calls, (std::vector<std::string>{"insert Calc/job1", "delete Calc/job1"}));
    EXPECT_EQ(f.Caller.Output().Lines(), TStringList{u"OK"});
    EXPECT_EQ(f.Caller.Statistic().ValueByName(u"Records"), u"2");
    const std::string answer = f.Caller.JsonAnswer();
    EXPECT_NE(answer.find("[5]"), std::string::npos) << answer;
    EXPECT_NE(answer.find("[0]"), std::string::npos) << answer;

    // Check Script compiles without registering or running.
    TScripterRunner runner;
    f.Caller.Output().Clear();
    EXPECT_TRUE(runner.CompileScript(f.Caller, TScriptLanguage::laBasic, {u"Sleep 600000"}));
    EXPECT_FALSE(runner.CompileScript(f.Caller, TScriptLanguage::laBasic, {u"If Then"}));
    EXPECT_EQ(f.Caller.Output().Lines()[0], u"Error: Script error.");
}

}  // namespace
}  // namespace molvex

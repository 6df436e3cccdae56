/*
 * Runs short Pascal and Basic scripts through the script engine and checks what they print, which
 * errors they report and which limits stop them. Many tests go through TRun, which compiles and
 * executes a text and folds its output and error into one string, so that a case is a text and its
 * expected answer. The tests of literal constants, the program cache, halting, object making and
 * threads drive the engine directly, since they look at its compiled program or act around a run.
 * In either form a text has to compile before it is executed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"
#include "script/ScriptProgram.h"
#include "script/ScriptProgramCache.h"
#include "unit/script/ScriptTestLibrary.h"

namespace molvex {
namespace {

using test::ScriptTestBudget;
using test::ScriptTestLibrary;
using test::TScriptTestHost;
using test::TScriptTestList;

// The engine takes a script as a list of lines, and the rows in the expected errors count these
// from 1.
TStringList Lines(const char* text) {
    TStringList lines;
    StrSplit(Str(text), lines, u"\n", false);
    return lines;
}

// Runs a script and answers its Out lines joined by "|", or "error: <message> @row:column".
struct TRun {
    // Library and budget belong to the TRun and not to a call, so two calls on one TRun share
    // them. The deadline runs from the making of the TRun, not from the start of each script.
    std::shared_ptr<TScriptLibrary> Library = ScriptTestLibrary();
    std::shared_ptr<TScriptBudget> Budget = ScriptTestBudget();
    TScriptTestHost Host;
    TScriptTestList List;
    TScriptError Error;
    // Written only after a script has executed. When a compile fails, it keeps the value of the
    // call before.
    TScriptStop Stop = TScriptStop::stNone;

    // Each call builds a new engine and empties the host and the list, so no output or items carry
    // over from an earlier call. Error and Stop stay behind for the caller to inspect.
    std::string operator()(TScriptSyntax syntax, const char* text) {
        TScriptEngine engine(Library, Budget, &Host);
        // The library only declares List1 and User; the instance and the value are supplied here
        // for each engine. The names must match the declared ones.
        engine.SetObject(u"List1", &List);
        engine.SetGlobal(u"User", TScriptValue(u"anna"));
        Host.Out.clear();
        List.Items.clear();
        // The "compile: " prefix sets these failures apart from "error: " ones, which come from a
        // script that had started. A compile failure answers alone, as no line was printed.
        if (!engine.Compile(syntax, Lines(text), Error))
            return "compile: " + StrToUtf8(Error.Message) + " @" + std::to_string(Error.Row) + ":" +
                   std::to_string(Error.Column);
        const bool ok = engine.Execute(Error);
        // Read whether or not the run succeeded, because the engine ends with this call and the
        // limit tests need the reason afterwards.
        Stop = engine.Stop();
        std::string out;
        // The bar is added only once there is text before it, so an empty first line leaves no
        // trace in the answer: lines "", "a" and "b" give "a|b".
        for (const TString& line : Host.Out) out += (out.empty() ? "" : "|") + StrToUtf8(line);
        if (!ok)
            out += (out.empty() ? "" : "|") + std::string("error: ") + StrToUtf8(Error.Message) + " @" +
                   std::to_string(Error.Row) + ":" + std::to_string(Error.Column);
        return out;
    }
};

// Expected holds the answer both languages share. Null means that they answer differently, and the
// pair is then looked up by position in the test's own table.
struct TCase {
    const char* Name;
    const char* Pascal;
    const char* Basic;
    const char* Expected;
};

// The same program in both languages, answering alike.
const TCase kPrograms[] = {
    {"arithmetic",
     "Out(7 div 2); Out(7 mod 3); Out(7 / 2); Out(2147483647 + 1); Out(1.5 * 2); Out(-3 + 1); Out(1 shl 4); Out($10);",
     "Out 7 \\ 2\nOut 7 Mod 3\nOut 7 / 2\nOut 2147483647 + 1\nOut 1.5 * 2\nOut -3 + 1\nOut 2 ^ 4\nOut &H10",
     "3|1|3.5|2147483648|3|-2|16|16"},
    {"strings",
     "var s: string;\ns := 'It''s' + #65#66;\nOut(s); Out(s[2]); Out(Copy(s, 2, 3)); Out('a' + 'b' = 'ab'); "
     "Out(Str(1.5) + 'x');",
     "Dim s As String\ns = \"Say \"\"hi\"\"\" & 1\nOut s\nOut s & 2.5\nOut Copy(s, 2, 3)\nOut \"a\" & \"b\" = "
     "\"ab\"\nOut Str(1.5) + \"x\"",
     nullptr},
    {"if and case",
     "var i: Integer;\nbegin\n  for i := 0 to 6 do\n    case i of\n      0: Out('zero');\n      1, 2: Out('small');\n  "
     "    3..4: begin Out('mid'); end;\n    else\n      if i = 5 then Out('five') else Out('big');\n    end;\nend.",
     "For i = 0 To 6\n  Select Case i\n    Case 0\n      Out \"zero\"\n    Case 1, 2\n      Out \"small\"\n    Case 3 "
     "To 4\n      Out \"mid\"\n    Case Is >= 6\n      Out \"big\"\n    Case Else\n      If i = 5 Then Out \"five\" "
     "Else Out \"big\"\n  End Select\nNext",
     "zero|small|small|mid|mid|five|big"},
    {"loops, break and continue",
     "var i, n: Integer;\nn := 0;\nfor i := 10 downto 1 do begin if i = 8 then continue; if i = 3 then break; n := n + "
     "i; end;\nOut(n);\n"
     "i := 0; while i < 5 do i := i + 2; Out(i);\nrepeat i := i - 1 until i < 3; Out(i);",
     "n = 0\nFor i = 10 To 1 Step -1\n  If i = 8 Then Continue For\n  If i = 3 Then Exit For\n  n = n + i\nNext\nOut "
     "n\n"
     "i = 0\nWhile i < 5\n  i = i + 2\nWend\nOut i\nDo\n  i = i - 1\nLoop Until i < 3\nOut i",
     "41|6|2"},
    {"routines, var parameters, recursion",
     "function Fact(n: Integer): Integer;\nbegin\n  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);\nend;\n"
     "procedure Twice(var x: Integer; y: Integer);\nbegin\n  x := x * 2; y := 0;\nend;\n"
     "function Sign(x): string;\nbegin\n  Sign := 'neg';\n  if x >= 0 then begin Sign := 'pos'; exit; end;\nend;\n"
     "var a, b: Integer;\nbegin\n  a := 3; b := 4; Twice(a, b); Out(a); Out(b); Out(Fact(10)); Out(Sign(-1)); "
     "Out(Sign(2));\nend.",
     "Function Fact(n)\n  If n <= 1 Then\n    Fact = 1\n  Else\n    Fact = n * Fact(n - 1)\n  End If\nEnd Function\n"
     "Sub Twice(x, ByVal y)\n  x = x * 2\n  y = 0\nEnd Sub\n"
     "Function Sign(x)\n  Sign = \"neg\"\n  If x >= 0 Then\n    Sign = \"pos\"\n    Exit Function\n  End If\nEnd "
     "Function\n"
     "a = 3 : b = 4\nTwice a, b\nOut a\nOut b\nOut Fact(10)\nOut Sign(-1)\nOut Sign(2)",
     "6|4|3628800|neg|pos"},
    {"arrays",
     "var a: array[1..3] of Integer; d: array of string; i: Integer;\nbegin\n  for i := 1 to 3 do a[i] := i * i;\n  "
     "Out(a[1] + a[2] + a[3]); Out(Low(a)); Out(High(a));\n"
     "  SetLength(d, 2); d[0] := 'x'; d[1] := 'y'; SetLength(d, 3); Out(Length(d)); Out(d[0] + d[1] + d[2]);\nend.",
     "Dim a(3)\nFor i = 1 To 3\n  a(i) = i * i\nNext\nOut a(1) + a(2) + a(3)\nOut LBound(a)\nOut UBound(a)\n"
     "Dim d()\nReDim d(1)\nd(0) = \"x\" : d(1) = \"y\"\nReDim Preserve d(2)\nOut UBound(d) + 1\nOut d(0) & d(1) & d(2)",
     nullptr},
    {"try, raise and finally",
     "begin\n  try\n    try\n      Fail('inner');\n    finally\n      Out('finally');\n    end;\n  except\n    "
     "Out('caught ' + ExceptionMessage);\n  end;\n"
     "  try raise Exception.Create('mine'); except Out(ExceptionMessage); end;\n"
     "  try try Boom; except raise; end; except Out('again ' + ExceptionMessage); end;\n"
     "  try Out(1 div 0); except on E: Exception do Out(E.ClassName + ': ' + E.Message); end;\nend.",
     "Try\n  Try\n    Fail \"inner\"\n  Finally\n    Out \"finally\"\n  End Try\nCatch\n  Out \"caught \" & "
     "ExceptionMessage\nEnd Try\n"
     "Try\n  Throw \"mine\"\nCatch\n  Out ExceptionMessage\nEnd Try\n"
     "Try\n  Try\n    Boom\n  Catch\n    Throw\n  End Try\nCatch\n  Out \"again \" & ExceptionMessage\nEnd Try\n"
     "Try\n  Out 1 \\ 0\nCatch\n  Out \"div\"\nEnd Try",
     nullptr},
    {"break out of a try runs its finally",
     "var i: Integer;\nbegin\n  for i := 1 to 3 do\n    try\n      if i = 2 then break;\n      Out(i);\n    finally\n  "
     "    Out('f' + Str(i));\n    end;\n  Out('end');\nend.",
     "For i = 1 To 3\n  Try\n    If i = 2 Then Exit For\n    Out i\n  Finally\n    Out \"f\" & i\n  End Try\nNext\nOut "
     "\"end\"",
     "1|f1|f2|end"},
    {"objects, indexed properties, by-reference natives",
     "var a, b, s;\nbegin\n  List1.Add('one'); List1.Add('two'); List1.Item[1] := 'TWO';\n  Out(List1.Count); "
     "Out(List1.Item[1]);\n"
     "  a := 1; b := 'b'; Swap(a, b); Out(a); Out(b); List1.Fill(s); Out(s); Out(User); Out(Answer);\nend.",
     "List1.Add \"one\"\nList1.Add(\"two\")\nList1.Item(1) = \"TWO\"\nOut List1.Count\nOut List1.Item(1)\n"
     "Dim s\na = 1 : b = \"b\"\nSwap a, b\nOut a\nOut b\nList1.Fill s\nOut s\nOut User\nOut Answer",
     "2|TWO|b|1|filled|anna|42"},
    {"booleans short-circuit and integers combine by bits",
     "var a: array of Integer;\nbegin\n  if (Length(a) > 0) and (a[0] = 1) then Out('no') else Out('safe');\n  Out(6 "
     "and 3); Out(6 or 3); Out(not True); Out(5 in [1, 4..6]);\nend.",
     "Dim a()\nIf UBound(a) >= 0 And a(0) = 1 Then Out \"no\" Else Out \"safe\"\nOut 6 And 3\nOut 6 Or 3\nOut Not "
     "True\nOut 5 = 5 Xor False",
     nullptr},
    {"comments, case and line forms",
     "{ a comment\n  over lines } BEGIN\n  oUT(1); // to the end\n  (* another *) out(2);\n  IF TRUE THEN Out(3) ELSE "
     "Out(4)\nEND.",
     "REM a comment\nOUT 1 ' to the end\nout _\n  2\nIf True Then Out 3 Else Out 4\nrem the end", "1|2|3"},
    {"ElseIf chains and Basic loop forms",
     "var i: Integer;\nbegin\n  for i := 1 to 4 do\n    if i = 1 then Out('one') else if i = 2 then Out('two') else "
     "Out('more');\n"
     "  i := 0;\n  while True do begin i := i + 1; if i > 3 then break; end;\n  Out(i);\nend.",
     "For i = 1 To 4\n  If i = 1 Then\n    Out \"one\"\n  ElseIf i = 2 Then\n    Out \"two\"\n  Else\n    Out "
     "\"more\"\n  End If\nNext\n"
     "i = 0\nDo Until i > 100\n  i = i + 1\n  If i > 3 Then Exit Do\nLoop\nOut i",
     "one|two|more|more|4"},
    {"errors raised in routines unwind to the caller's handler",
     "procedure Deep(n: Integer);\nbegin\n  if n = 0 then Fail('bottom') else Deep(n - 1);\nend;\n"
     "var g: Integer;\nprocedure SetG(var x: Integer);\nbegin\n  x := 7;\nend;\n"
     "procedure Outer;\nbegin\n  SetG(g);\nend;\n"
     "var k: Integer;\nbegin\n  for k := 1 to 3 do\n    try Deep(50); except Out(ExceptionMessage + Str(k)); end;\n  "
     "Outer; Out(g);\nend.",
     "Sub Deep(n)\n  If n = 0 Then Fail \"bottom\" Else Deep n - 1\nEnd Sub\n"
     "Dim g\nSub SetG(x)\n  x = 7\nEnd Sub\nSub Outer()\n  SetG g\nEnd Sub\n"
     "For k = 1 To 3\n  Try\n    Deep 50\n  Catch\n    Out ExceptionMessage & k\n  End Try\nNext\nOuter\nOut g",
     "bottom1|bottom2|bottom3|7"},
};

TEST(ScriptEngineTest, ProgramsAnswerAlikeInBothLanguages) {
    // Row i belongs to kPrograms[i], Pascal first and Basic second. Rows left empty stand for
    // programs with a shared answer and are not read, but they keep the positions aligned: a
    // program inserted in the middle of kPrograms needs a row at the same place here.
    const char* const expected[][2] = {
        {},
        {"It'sAB|t|t's|True|1.5x", "Say \"hi\"1|Say \"hi\"12.5|ay |True|1.5x"},
        {},
        {},
        {},
        {"14|1|3|3|xy", "14|0|3|3|xy"},
        {"finally|caught inner|mine|again native failure|Exception: Division by zero.",
         "finally|caught inner|mine|again native failure|div"},
        {},
        {},
        {"safe|2|7|False|True", "safe|2|7|False|True"},
        {},
        {},
        {},
    };
    size_t i = 0;
    for (const TCase& c : kPrograms) {
        SCOPED_TRACE(c.Name);
        // One TRun serves both languages, so the depth check below covers the two runs together.
        TRun run;
        const std::string pascal = run(TScriptSyntax::ssPascal, c.Pascal);
        const std::string basic = run(TScriptSyntax::ssBasic, c.Basic);
        // Every frame a handler abandoned left the call depth.
        EXPECT_EQ(run.Budget->Depth(), 0);
        if (c.Expected) {
            // In the loop program, for example, n sums 10 + 9 + 7 + 6 + 5 + 4 = 41, as 8 is
            // skipped and 3 breaks out. Then i climbs by twos to 6 and falls back to 2, which
            // gives "41|6|2".
            EXPECT_EQ(pascal, c.Expected);
            EXPECT_EQ(basic, c.Expected);
        } else {
            // The array program shows why pairs are needed: 1 + 4 + 9 = 14 in both, but Low
            // answers 1 for array[1..3] while LBound answers 0 for Dim a(3), whose elements start
            // at 0.
            EXPECT_EQ(pascal, expected[i][0]);
            EXPECT_EQ(basic, expected[i][1]);
        }
        // Counts programs with a shared answer too, otherwise the next lookup would read the wrong
        // row.
        ++i;
    }
}

// Where the two languages part: Basic puts And, Or, Xor and Not below the comparisons and & below
// + -, has Mod and \ a level each below * /, and a sign that binds less than ^; every level, ^
// among them, groups from the left.
TEST(ScriptEngineTest, OperatorLevels) {
    // The operands are chosen so that another grouping would give another number. 2 ^ 3 ^ 2 is (2
    // ^ 3) ^ 2 = 64, where grouping from the right gives 512. Basic reads 7 Mod 4 * 2 as 7 Mod 8 =
    // 7, Pascal as 3 * 2 = 6. In 1 + 2 & 3 the sum comes first, and then "3" and "3" join to "33".
    // Pascal has no ^ operator, so the error points at that sign.
    const struct {
        TScriptSyntax Syntax;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {TScriptSyntax::ssBasic, "Out 2 ^ 3 ^ 2", "64"},
        {TScriptSyntax::ssBasic, "Out 2 ^ -1 ^ 2", "0.25"},
        {TScriptSyntax::ssBasic, "Out -2 ^ 2", "-4"},
        {TScriptSyntax::ssBasic, "Out 2 ^ 3 * 2", "16"},
        {TScriptSyntax::ssBasic, "Out 2 - 3 - 4", "-5"},
        {TScriptSyntax::ssBasic, "Out 7 Mod 4 * 2", "7"},
        {TScriptSyntax::ssBasic, "Out 8 \\ 2 * 2", "2"},
        {TScriptSyntax::ssBasic, "Out 1 + 2 & 3", "33"},
        {TScriptSyntax::ssBasic, "Out 1 = 1 And 2 = 2", "True"},
        {TScriptSyntax::ssBasic, "Out Not 1 = 2", "True"},
        {TScriptSyntax::ssPascal, "Out(7 mod 4 * 2);", "6"},
        {TScriptSyntax::ssPascal, "Out(8 div 2 * 2);", "8"},
        {TScriptSyntax::ssPascal, "Out(-2 * 3);", "-6"},
        {TScriptSyntax::ssPascal, "Out((1 = 1) and (2 = 2));", "True"},
        {TScriptSyntax::ssPascal, "Out(2 ^ 3);", "compile: ')' expected. @1:7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TRun run;
        EXPECT_EQ(run(c.Syntax, c.Text), c.Expected);
    }
}

TEST(ScriptEngineTest, CompileErrorsCarryRowAndColumn) {
    // Rows and columns count from 1 and point at the offending token: the second Out on the third
    // line starts in column 10. Where something is missing at the end of a line, the column is one
    // past its last character, as in "  Out 2 +" with nine characters and an error at column 10.
    const struct {
        TScriptSyntax Syntax;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {TScriptSyntax::ssPascal, "begin\n  Out(1);\n  Out(2) Out(3);\nend.", "compile: Syntax error. @3:10"},
        {TScriptSyntax::ssPascal, "begin\n  x := 1;\nend.", "compile: Unknown identifier: x @2:3"},
        {TScriptSyntax::ssPascal, "uses 'x.pas';", "compile: Units cannot be loaded: x.pas @1:6"},
        {TScriptSyntax::ssPascal, "uses Classes, SysUtils;\nOut(1);", "1"},
        {TScriptSyntax::ssPascal, "function MessageBox(a: Integer): Integer; external 'user32.dll';",
         "compile: External declarations are not allowed. @1:43"},
        {TScriptSyntax::ssPascal, "Out(Copy('a'));", "compile: Not enough actual parameters: Copy @1:5"},
        {TScriptSyntax::ssPascal, "Out(1, 2);", "compile: Too many actual parameters: Out @1:1"},
        {TScriptSyntax::ssPascal, "List1.Nope;", "compile: Unknown member: List1.Nope @1:7"},
        {TScriptSyntax::ssPascal, "const C = 1;\nC := 2;", "compile: Cannot assign to a constant: C @2:1"},
        {TScriptSyntax::ssPascal, "Out('abc);", "compile: Unterminated string. @1:5"},
        {TScriptSyntax::ssBasic, "Out 1\nIf 1 Then\n  Out 2 +\nEnd If", "compile: Expression expected. @3:10"},
        {TScriptSyntax::ssBasic, "Out y", "compile: Unknown identifier: y @1:5"},
        {TScriptSyntax::ssBasic, "Declare Function F Lib \"k.dll\" ()",
         "compile: External declarations are not allowed. @1:1"},
        {TScriptSyntax::ssBasic, "For i = 1 To 2\nOut i", "compile: Unexpected end of script. @2:6"},
        {TScriptSyntax::ssBasic, "", ""},
        {TScriptSyntax::ssPascal, "\n\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TRun run;
        // An empty expected answer means that the text compiled, ran and printed nothing, since a
        // failure of either step would put a message in the string.
        EXPECT_EQ(run(c.Syntax, c.Text), c.Expected);
    }
}

TEST(ScriptEngineTest, RunTimeErrorsCarryRowAndColumnAndStopTheRun) {
    const struct {
        TScriptSyntax Syntax;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {TScriptSyntax::ssPascal, "Out(1);\nOut('a' + 1);\nOut(2);",
         "1|error: Could not convert variant of type (String) into type (Double) @2:9"},
        {TScriptSyntax::ssPascal, "var a: array[0..1] of Integer;\nbegin\n  a[2] := 1;\nend.",
         "error: Index out of range: 2 @3:3"},
        {TScriptSyntax::ssPascal, "Fail('own message');", "error: own message @1:1"},
        {TScriptSyntax::ssPascal, "var s;\nbegin\n  s := 'a';\n  Out(s);\nend.", "a"},
        {TScriptSyntax::ssPascal, "List1.Item[5] := 'x';", "error: List index out of bounds @1:7"},
        {TScriptSyntax::ssBasic, "x = 1\nOut x / 0\nOut -x / 0\nOut 1E308 * 10\nOut x \\ 0",
         "INF|-INF|INF|error: Division by zero. @5:7"},
        {TScriptSyntax::ssBasic, "Try\n  Fail \"a\"\nCatch\n  Out \"c\"\n  Throw\nEnd Try", "c|error: a @2:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TRun run;
        EXPECT_EQ(run(c.Syntax, c.Text), c.Expected);
        // An error raised by the script is not a limit, so it leaves no stop reason even though it
        // ends the run.
        EXPECT_EQ(run.Stop, TScriptStop::stNone);
    }
}

TEST(ScriptEngineTest, LimitsEndTheRunAndNoTryCatchesThem) {
    const struct {
        const char* Name;
        TScriptSyntax Syntax;
        const char* Text;
        // Short for the cases that must run out of time. The memory and stack cases get 20
        // seconds, so that their own limit is reached before the deadline.
        int64_t Milliseconds;
        TScriptStop Stop;
        const char* Message;
    } cases[] = {
        {"endless loop", TScriptSyntax::ssPascal, "while True do ;", 300, TScriptStop::stTime, "Time limit exceeded."},
        {"endless loop in try", TScriptSyntax::ssPascal, "try\n  while True do ;\nexcept\n  Out('caught');\nend;", 300,
         TScriptStop::stTime, "Time limit exceeded."},
        {"endless loop in Basic try", TScriptSyntax::ssBasic, "Try\n  Do\n  Loop\nCatch\n  Out \"caught\"\nEnd Try",
         300, TScriptStop::stTime, "Time limit exceeded."},
        {"sleep past the deadline", TScriptSyntax::ssPascal, "try SleepMs(60000); except Out('caught'); end;", 300,
         TScriptStop::stTime, "Time limit exceeded."},
        {"doubling string", TScriptSyntax::ssPascal,
         "var s: string;\nbegin\n  s := 'x';\n  try\n    while True do s := s + s;\n  except\n    Out('caught');\n  "
         "end;\nend.",
         20000, TScriptStop::stMemory, "Memory limit exceeded."},
        {"growing array", TScriptSyntax::ssBasic, "Dim a()\nn = 1\nDo\n  n = n * 2\n  ReDim a(n)\nLoop", 20000,
         TScriptStop::stMemory, "Memory limit exceeded."},
        {"endless recursion", TScriptSyntax::ssPascal,
         "procedure P;\nbegin\n  try P; except Out('caught'); end;\nend;\nbegin\n  P;\nend.", 20000,
         TScriptStop::stStack, "Stack overflow."},
        {"endless Basic recursion", TScriptSyntax::ssBasic, "Function F(n)\n  F = F(n + 1)\nEnd Function\nOut F(1)",
         20000, TScriptStop::stStack, "Stack overflow."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRun run;
        // The budget must be replaced before the call, which hands it to the new engine. With 8 MB
        // the doubling string runs out soon: at two bytes a character, 2^22 characters already
        // fill it.
        run.Budget = ScriptTestBudget(c.Milliseconds, 8u << 20);
        // The engine lives only inside this call, so its values are released before the budget is
        // examined below.
        const std::string out = run(c.Syntax, c.Text);
        // The handlers in these scripts print "caught", so its absence shows that the stop passed
        // through them.
        EXPECT_EQ(out.find("caught"), std::string::npos) << out;
        EXPECT_EQ(StrToUtf8(run.Error.Message), c.Message);
        // The exact row is left open, because where a deadline strikes depends on timing; the
        // error must still name some line of the script.
        EXPECT_GT(run.Error.Row, 0);
        EXPECT_EQ(run.Stop, c.Stop);
        // Every value went back to the budget with the run.
        EXPECT_EQ(run.Budget->UsedBytes(), 0u);
    }
}

// The compiler has to refuse such texts by its own bound before its recursion uses up the native
// stack.
TEST(ScriptEngineTest, DeepNestingIsACompileErrorNotACrash) {
    for (const TScriptSyntax syntax : {TScriptSyntax::ssPascal, TScriptSyntax::ssBasic}) {
        const std::string open(100000, '('), close(100000, ')');
        std::string text = (syntax == TScriptSyntax::ssPascal ? "Out(" : "Out ") + open + "1" + close +
                           (syntax == TScriptSyntax::ssPascal ? ");" : "");
        TRun run;
        // rfind with position 0 tests for a prefix only, which leaves the reported row and column
        // open.
        EXPECT_EQ(run(syntax, text.c_str()).rfind("compile: Expression too complex.", 0), 0u);
        // A long flat chain as well: its tree is as deep as the nesting.
        std::string chain = "Out(1";
        for (int i = 0; i < 100000; ++i) chain += "+1";
        chain += ")";
        // The missing semicolon does not matter, as the complexity bound is reported either way.
        EXPECT_EQ(run(syntax, chain.c_str()).rfind("compile: Expression too complex.", 0), 0u);
        std::string ifs;
        // Here statements nest instead of expressions, each If being the body of the one before.
        // They meet the same bound and message.
        for (int i = 0; i < 100000; ++i) ifs += syntax == TScriptSyntax::ssPascal ? "if True then " : "If True Then ";
        ifs += syntax == TScriptSyntax::ssPascal ? "Out(1);" : "Out 1";
        EXPECT_EQ(run(syntax, ifs.c_str()).rfind("compile: Expression too complex.", 0), 0u);
    }
    // Modest nesting must still compile and keep its grouping: (1 + 2) * 2 = 6.
    TRun run;
    EXPECT_EQ(run(TScriptSyntax::ssPascal, "Out(((((((((((1+2)))))))))) * 2);"), "6");
}

// Leaving a try block repeats its finally code at the exit, and an exit inside finally code repeats
// the outer blocks' as well: twenty levels would make a million copies.
TEST(ScriptEngineTest, FinallyCodeRepeatedPastBoundIsACompileError) {
    // Builds a routine with the given number of nested try blocks, an exit in the innermost body
    // and another exit in each finally part.
    const auto nested = [](TScriptSyntax syntax, int depth) {
        const bool pascal = syntax == TScriptSyntax::ssPascal;
        std::string text = pascal ? "procedure P;\nbegin\n" : "Sub P\n";
        for (int i = 0; i < depth; ++i) text += pascal ? "try\n" : "Try\n";
        text += pascal ? "exit;\n" : "Exit Sub\n";
        // The blocks close from the inside out, so number 0 belongs to the innermost finally and
        // the highest number to the outermost.
        for (int i = 0; i < depth; ++i)
            text += pascal ? "finally Out(" + std::to_string(i) + "); exit; end;\n"
                           : "Finally\nOut " + std::to_string(i) + "\nExit Sub\nEnd Try\n";
        return text + (pascal ? "end;\nbegin P; end." : "End Sub\nP");
    };
    for (const TScriptSyntax syntax : {TScriptSyntax::ssPascal, TScriptSyntax::ssBasic}) {
        SCOPED_TRACE(syntax == TScriptSyntax::ssPascal ? "Pascal" : "Basic");
        TRun run;
        // The exit in the body runs finally 0, whose own exit runs finally 1, and that one runs
        // finally 2. Each prints once, although the code for them has been repeated.
        EXPECT_EQ(run(syntax, nested(syntax, 3).c_str()), "0|1|2");
        // The clock covers just the refused compile. The bound has to stop the work while copies
        // are being made; a check after some 2^20 copies would come too late.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(run(syntax, nested(syntax, 20).c_str()).rfind("compile: Script too complex.", 0), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

// Each distinct literal is one constant, found by value: the compile time grows with the number of
// literals, not with its square (four times the literals may take at most ten times as long, where
// a scan of the constants per literal takes sixteen), and a literal written again takes the constant
// it already has. A ratio of two compiles in one run, so a busy machine slows both alike.
TEST(ScriptEngineTest, ManyDistinctLiteralsCompileInLinearTime) {
    for (const TScriptSyntax syntax : {TScriptSyntax::ssPascal, TScriptSyntax::ssBasic}) {
        SCOPED_TRACE(syntax == TScriptSyntax::ssPascal ? "Pascal" : "Basic");
        const bool pascal = syntax == TScriptSyntax::ssPascal;
        // Each round adds four literals of different kinds: a small integer, one above 2^40, a
        // fraction and a string. For i = 0 these are 0, 1099511627777, 2.5 and 'text 3'. The count
        // passed in should be a multiple of four, otherwise the last round goes past it.
        const auto text = [pascal](int literals) {
            TStringList lines{pascal ? u"var i, d, s;" : u"Dim i, d, s", pascal ? u"begin" : u""};
            for (int i = 0; i < literals; i += 4) {
                const std::string n = std::to_string(i);
                const std::string assign = pascal ? " := " : " = ";
                const std::string end = pascal ? ";" : "";
                lines.push_back(Str("i" + assign + n + end));
                // The offset of 2^40 takes the value out of the 32-bit range and keeps it distinct
                // from the small integers of the other rounds.
                lines.push_back(Str("i" + assign + std::to_string(i + 1 + (int64_t{1} << 40)) + end));
                lines.push_back(Str("d" + assign + std::to_string(i + 2) + ".5" + end));
                lines.push_back(Str("s" + assign + (pascal ? "'" : "\"") + "text " + std::to_string(i + 3) +
                                    (pascal ? "'" : "\"") + end));
            }
            // Written again: no new constants.
            lines.push_back(pascal ? u"i := 0; d := 2.5; s := 'text 3'; Out(i); Out(d); Out(s);"
                                   : u"i = 0 : d = 2.5 : s = \"text 3\"");
            if (!pascal) lines.push_back(u"Out i : Out d : Out s");
            if (pascal) lines.push_back(u"end.");
            return lines;
        };
        TScriptTestHost host;
        const auto compile = [&](int literals, TScriptEngine& engine) {
            TScriptError error;
            const TStringList lines = text(literals);
            // Started after the text is built, so that the ratio compares compile times alone.
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(engine.Compile(syntax, lines, error)) << StrToUtf8(error.Message) << " @" << error.Row;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        // The small engine only compiles, so the shared host receives the output of the large
        // program and nothing else.
        TScriptEngine small(ScriptTestLibrary(), ScriptTestBudget(), &host);
        TScriptEngine engine(ScriptTestLibrary(), ScriptTestBudget(), &host);
        const double smallSeconds = compile(25000, small);
        const double seconds = compile(100000, engine);
        EXPECT_LT(seconds, 10 * smallSeconds) << seconds << " s against " << smallSeconds << " s";
        ASSERT_NE(engine.Program(), nullptr);
        // 25000 rounds of four literals make exactly 100000 constants. One more would mean that a
        // repeated literal had been stored twice.
        EXPECT_EQ(engine.Program()->Constants.size(), 100000u);
        TScriptError error;
        ASSERT_TRUE(engine.Execute(error)) << StrToUtf8(error.Message);
        // Besides the count, the repeated literals must lead to the right constants among the
        // many, which the printed values show.
        EXPECT_EQ(host.Out, (TStringList{u"0", u"2.5", u"text 3"}));
    }
}

// The programs the cache keeps stay within its bytes however many large texts are checked: 48
// texts of 1.4 MB, each a program of nearly 3 MB, leave at most the bound alive. The latest is
// still shared.
TEST(ScriptEngineTest, TheProgramCacheStaysWithinItsBytes) {
    // One library for all versions and for the last compile, because programs are not shared
    // between libraries and a new one would miss the cache.
    auto library = ScriptTestLibrary();
    // Version and line number begin each string, so no two literals are equal and none can share a
    // constant. One program holds 700 strings of a little over 2000 characters, about 2.8 MB at
    // two bytes each.
    const auto text = [](int version) {
        TStringList lines;
        for (int line = 0; line < 700; ++line)
            lines.push_back(u"Out('" + Str(std::to_string(version) + "/" + std::to_string(line) + "/") +
                            TString(2000, u'x') + u"');");
        return lines;
    };
    // Weak pointers watch the programs without keeping them alive, so whatever can still be locked
    // later is held elsewhere.
    std::vector<std::weak_ptr<const TScriptProgram>> programs;
    // The engine goes out of scope with each round and gives up its hold on the program.
    for (int version = 0; version < 48; ++version) {
        TScriptTestHost host;
        TScriptEngine engine(library, ScriptTestBudget(), &host);
        TScriptError error;
        ASSERT_TRUE(engine.Compile(TScriptSyntax::ssPascal, text(version), error)) << StrToUtf8(error.Message);
        programs.push_back(engine.Program());
    }
    // Only the cache holds them now; counted by their string constants alone.
    size_t alive = 0;
    for (const auto& weak : programs)
        if (const auto program = weak.lock())
            for (const TScriptValue& c : program->Constants)
                if (c.IsString()) alive += c.RawString().size() * sizeof(char16_t);
    const script::TScriptProgramCache& cache = script::TScriptProgramCache::Programs();
    // The bound is checked twice: against the sizes measured here from the surviving programs, and
    // against the cache's own count.
    EXPECT_LE(alive, cache.MaxBytes());
    EXPECT_LE(cache.Bytes(), cache.MaxBytes());
    // A cache that kept nothing would pass both checks above, so something must have survived.
    EXPECT_GT(alive, 0u);

    TScriptTestHost host;
    TScriptEngine again(library, ScriptTestBudget(), &host);
    TScriptError error;
    // Version 47 is the last one compiled. Its text is built anew, so a match depends on content
    // and not on the same list object. Had the program been dropped, lock() would answer null and
    // the comparison would fail.
    ASSERT_TRUE(again.Compile(TScriptSyntax::ssPascal, text(47), error));
    EXPECT_EQ(again.Program(), programs.back().lock());
}

TEST(ScriptEngineTest, HaltFromAnotherThreadEndsAWaitAndALoopAsFinished) {
    // A halt has to be noticed in two places, inside a native wait and between the steps of a busy
    // loop.
    for (const char* text : {"Out('start'); SleepMs(600000); Out('after');", "Out('start'); while True do ;"}) {
        SCOPED_TRACE(text);
        auto library = ScriptTestLibrary();
        TScriptTestHost host;
        // The budget of ten minutes keeps the deadline out of play, so a return within 30 seconds
        // can only come from the halt.
        TScriptEngine engine(library, ScriptTestBudget(600000), &host);
        TScriptError error;
        ASSERT_TRUE(engine.Compile(TScriptSyntax::ssPascal, Lines(text), error));
        std::thread stopper([&] {
            while (!engine.Running() || host.Out.empty()) std::this_thread::yield();
            // Gives the script time to get from its first output into the wait or the loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            engine.Halt();
        });
        const auto start = std::chrono::steady_clock::now();
        // A halt counts as a normal end, so Execute answers true and Halted tells the two apart.
        EXPECT_TRUE(engine.Execute(error));
        // The thread uses the engine and host by reference and must be joined before they go out
        // of scope.
        stopper.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        EXPECT_TRUE(engine.Halted());
        // The first script would print "after" if it went on past the interrupted wait.
        EXPECT_EQ(host.Out, TStringList{u"start"});
    }
}

TEST(ScriptEngineTest, NegativeWaitReturnsAtOnce) {
    TRun run;
    // SleepMs hands back the answer of the engine's Wait, which is True for a negative time just
    // as for a wait that ran its full length.
    EXPECT_EQ(run(TScriptSyntax::ssPascal, "Out(SleepMs(-5)); Out(SleepMs(1));"), "True|True");
}

// An object without an instance is asked of the maker at the script's first use, once; a run
// that never names it makes none.
TEST(ScriptEngineTest, RunObjectsAreMadeAtTheirFirstUse) {
    // Serves as the host of the engine and holds the list that the maker hands out. Asked keeps
    // the index of every request, so its length shows how often the maker was called.
    struct TMade {
        TScriptTestList List;
        std::vector<size_t> Asked;
    };
    const auto run = [](TMade& made, const char* text) {
        // The host here is a TMade, so these scripts must not call Out, which casts the host to
        // TScriptTestHost. No SetObject call is made either, which leaves List1 to the maker.
        TScriptEngine engine(ScriptTestLibrary(), ScriptTestBudget(), &made);
        // The maker receives the host pointer as self. The list it returns lies inside the
        // caller's TMade and so outlives the engine.
        engine.SetObjectMaker([](void* self, size_t index) -> void* {
            auto& m = *static_cast<TMade*>(self);
            m.Asked.push_back(index);
            return &m.List;
        });
        TScriptError error;
        EXPECT_TRUE(engine.Compile(TScriptSyntax::ssPascal, Lines(text), error)) << StrToUtf8(error.Message);
        EXPECT_TRUE(engine.Execute(error)) << StrToUtf8(error.Message);
    };
    TMade unused;
    run(unused, "var i: Integer;\nbegin\n  i := 1;\nend.");
    EXPECT_TRUE(unused.Asked.empty());
    TMade used;
    run(used, "var i: Integer;\nbegin\n  for i := 1 to 3 do List1.Add('x');\n  List1.Item[0] := 'y';\nend.");
    // The script uses List1 four times, three times in the loop and once after it, yet asks for
    // index 0 only once.
    EXPECT_EQ(used.Asked, std::vector<size_t>{0});
    // The write to Item[0] reaches the same list that the loop filled.
    EXPECT_EQ(used.List.Items, (TStringList{u"y", u"x", u"x"}));
}

TEST(ScriptEngineTest, SameTextSharesOneCompiledProgramAndRunsStayIndependent) {
    auto library = ScriptTestLibrary();
    const TStringList text = Lines("var n: Integer;\nbegin\n  n := n + 1;\n  Out(n);\nend.");
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    // Four threads with 50 runs each give the 200 expected below. Every run has its own engine,
    // host and budget; only the library and the text are shared.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                TScriptTestHost host;
                TScriptEngine engine(library, ScriptTestBudget(), &host);
                TScriptError error;
                // n starts at 0 in each run, so the output is "1". A value left in the shared
                // program by another run would show as a higher number.
                if (engine.Compile(TScriptSyntax::ssPascal, text, error) && engine.Execute(error) &&
                    host.Out == TStringList{u"1"})
                    ++good;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), 200);

    TScriptTestHost host;
    TScriptEngine a(library, ScriptTestBudget(), &host), b(library, ScriptTestBudget(), &host);
    TScriptError error;
    ASSERT_TRUE(a.Compile(TScriptSyntax::ssPascal, text, error));
    ASSERT_TRUE(b.Compile(TScriptSyntax::ssPascal, text, error));
    EXPECT_EQ(a.Program(), b.Program());
    // Compiling again gives b another program, while a keeps the one it had.
    ASSERT_TRUE(b.Compile(TScriptSyntax::ssBasic, Lines("n = 1"), error));
    EXPECT_NE(a.Program(), b.Program());
    // Another library resolves names anew: no program is shared across libraries.
    TScriptEngine c(ScriptTestLibrary(), ScriptTestBudget(), &host);
    ASSERT_TRUE(c.Compile(TScriptSyntax::ssPascal, text, error));
    EXPECT_NE(a.Program(), c.Program());
}

}  // namespace
}  // namespace molvex

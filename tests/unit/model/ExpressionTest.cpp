/*
 * Checks the formula language from its text to its result. The first half compiles a text against
 * a scope of functions, evaluates the program and turns the value or the error into one line, so
 * that most tests are tables of formula and expected line. The second half tests the expression
 * object built on top of this, which compiles when it is first needed, keeps the program for later
 * runs and reports a failure once. The exact error texts are part of what is checked, so rewording
 * a message breaks rows here.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/formulas/Expression.h"
#include "model/formulas/ExpressionCompiler.h"
#include "model/formulas/ExpressionLexer.h"
#include "model/formulas/UtilExpression.h"

namespace molvex {
namespace {

// Chooses the functions a formula can see. The two sets differ: Percent is unknown to Builder and
// StrIn is unknown to Numeric.
enum class TScopeKind { Numeric, Builder };

// The result as one line that tells the kind apart: "float 7", "integer 7", "text a1", "true",
// "nil", or "error: <message>".
std::string Outcome(const std::string& text, TScopeKind kind = TScopeKind::Numeric) {
    TExpressionScope scope;
    if (kind == TScopeKind::Numeric)
        RegisterNumericExpressionFunctions(scope);
    else
        RegisterBuilderExpressionFunctions(scope);
    // The program is built on the scope, so the scope is declared first and outlives it.
    TExpressionProgram program(scope);
    TString error;
    // Failures of the compile and of the evaluation get the same prefix, so a table row does not
    // tell which of the two steps refused the formula.
    if (!TExpressionCompiler::Compile(Str(text), scope, program, error)) return "error: " + StrToUtf8(error);
    TExpressionValue v;
    if (!program.Evaluate(v, error)) return "error: " + StrToUtf8(error);
    switch (v.Kind) {
        case TExpressionKind::Integer:
            return "integer " + std::to_string(v.Integer);
        case TExpressionKind::Float:
            return "float " + FloatToUtf8(v.Float);
        case TExpressionKind::Text:
            return "text " + StrToUtf8(v.Text);
        case TExpressionKind::Boolean:
            return v.Boolean ? "true" : "false";
        case TExpressionKind::Nil:
            return "nil";
        default:
            return "function";
    }
}

struct TCase {
    const char* Text;
    const char* Expected;
};

void RunTable(const std::vector<TCase>& cases, TScopeKind kind) {
    // EXPECT goes on after a mismatch, and the formula is printed with it, so one run shows all
    // failing rows of a table.
    for (const TCase& c : cases) EXPECT_EQ(Outcome(c.Text, kind), c.Expected) << c.Text;
}

// The four operators give a float even for two integers, as in 1 + 2, while a sign keeps the kind
// of its operand, so -5 stays an integer. Operators of equal rank group from the left: 10 - 4 - 3
// is 6 - 3 = 3.
TEST(ExpressionTest, PrecedenceAndArithmetic) {
    // Comparisons bind tighter than "and" and "or", so 1 = 1 and 2 = 2 needs no parentheses.
    // Division by zero is an error whatever the kind or sign of the zero, but an overflow is not:
    // 1e308 * 10 gives INF, and INF minus INF gives NAN.
    RunTable({{"1 + 2 * 3", "float 7"},
              {"(1 + 2) * 3", "float 9"},
              {"10 - 4 - 3", "float 3"},
              {"2 * 3 / 4", "float 1.5"},
              {"1 + 2", "float 3"},
              {"-5", "integer -5"},
              {"- -5", "integer 5"},
              {"+5", "integer 5"},
              {"-2.5", "float -2.5"},
              {"-nil", "integer 0"},
              {"-9223372036854775807 - 1", "float -9.223372036854776E18"},
              {"1.5e2 + 2E-1", "float 150.2"},
              {"Pi", "float 3.141592653589793"},
              {"PI * 0", "float 0"},
              {"a = 1 and b = 2 or c", "error: Couldn't find a"},
              {"1 = 1 and 2 = 2 or False", "true"},
              {"1 < 2 = True", "true"},
              {"7 / 0", "error: Floating point division by zero"},
              {"7 / 0.0", "error: Floating point division by zero"},
              {"7 / -0.0", "error: Floating point division by zero"},
              {"1e308 * 10", "float INF"},
              {"1e308 * 10 - 1e308 * 10", "float NAN"}},
             TScopeKind::Numeric);
}

// Plus adds when both sides can be read as numbers, so '2' + '3' is 5, and otherwise joins if one
// side is text, so 'a' + 1 is a1. In a join nil appears as 0. The other operators have no such way
// out and fail on text that is not a number.
TEST(ExpressionTest, TextAndNumericReadings) {
    // Reading text as a number is strict: '1e3' passes, ' 5' with its leading blank and 'INF' do
    // not. An empty text counts as 0 on the right of a minus but fails on the left. A sign does
    // not read text at all, so -'5' is an error. Either quote mark can enclose a text, which may
    // then hold the other one.
    RunTable({{"'a' + 1", "text a1"},
              {"1 + 'a'", "text 1a"},
              {"'2' + '3'", "float 5"},
              {"'Year ' + 2024", "text Year 2024"},
              {"'x' + 1 / 3", "text x0.3333333333333333"},
              {"nil + 'a'", "text 0a"},
              {"'' + ''", "text "},
              {"'1e3' * 2", "float 2000"},
              {"' 5' * 2", "error: Don't know how to multiply \" 5\" and \"2\""},
              {"'INF' * 1", "error: Don't know how to multiply \"INF\" and \"1\""},
              {"'a' * 2", "error: Don't know how to multiply \"a\" and \"2\""},
              {"'a' / 2", "error: Don't know how to divide \"a\" and \"2\""},
              {"True + 1", "error: Don't know how to add \"True\" and \"1\""},
              {"5 - ''", "float 5"},
              {"5 - 'x'", "error: Don't know how to subtract \"5\" and \"x\""},
              {"'' - 5", "error: Don't know how to subtract \"\" and \"5\""},
              {"-'5'", "error: Don't know how to negate \"5\""},
              {"\"it's\"", "text it's"},
              {"'say \"hi\"'", "text say \"hi\""}},
             TScopeKind::Numeric);
}

// The operators compare text by case and code, so 'B' (66) comes before 'a' (97). Nil equals 0,
// the empty text and False. Mixed kinds are mostly refused: '1' = 1 is an error, whereas True = 1
// holds.
TEST(ExpressionTest, ComparisonAndLogic) {
    // Two integers are compared as integers: as doubles, 9007199254740993 would round to
    // 9007199254740992 and the row would be false. A single "!" is the whole operator for unequal,
    // so in "!=" the "=" stands where an operand is due. "not" binds tighter than "=", so "not 1 =
    // 1" tries to negate the integer 1.
    RunTable({{"1 = 1.0", "true"},
              {"True = 1", "true"},
              {"nil = 0", "true"},
              {"nil = ''", "true"},
              {"nil = False", "true"},
              {"'abc' = 'ABC'", "false"},
              {"'B' < 'a'", "true"},
              {"'1' = 1", "error: Don't know how to compare \"1\" and \"1\""},
              {"1.5 = True", "error: Don't know how to compare \"1.5\" and \"True\""},
              {"9007199254740993 > 9007199254740992", "true"},
              {"2 >= 2.5", "false"},
              {"1 <> 2", "true"},
              {"1 ! 2", "true"},
              {"1 != 2", "error: Expected an identifier, number or string"},
              {"a != b", "error: Expected an identifier, number or string"},
              {"1 and True", "error: Don't know how to perform boolean operation on \"1\" and \"True\""},
              {"True and nil", "false"},
              {"True xor True", "false"},
              {"False OR True", "true"},
              {"not 1 = 1", "error: Don't know how to perform boolean negation of \"1\""},
              {"not (1 = 1)", "false"},
              {"NOT nil", "true"},
              {"True not False", "error: Wrong number of args: expected 1, got 2"}},
             TScopeKind::Numeric);
}

// Each row pins which message wins. A missing operand, a missing closing bracket and text left
// over after a complete expression are told apart, and the bracket named is the one that fits the
// opening one.
TEST(ExpressionTest, SyntaxErrors) {
    // A number needs digits on both sides of its point, so ".5" and "5." both fail, with different
    // messages. A doubled quote is no escape: 'it''s' ends after "it" and the rest is trailing
    // text. An integer too large for 64 bits is refused instead of becoming a float, and 1e999 is
    // refused as a literal although a calculation may reach INF. Characters in messages are given
    // by their decimal code, 36 for "$".
    RunTable({{"", "error: Expected an identifier, number or string"},
              {"(,1)", "error: Expected an identifier, number or string"},
              {"1 + * 2", "error: Expected an identifier, number or string"},
              {".5", "error: Expected an identifier, number or string"},
              {"If(1, 2", "error: Expected \")\" but got <eof>"},
              {"If[True, 1, 2", "error: Expected \"]\" but got <eof>"},
              {"(1 + 2", "error: Expected \")\" but got <eof>"},
              {"(1 2)", "error: Expected \")\" but got <integer>"},
              {"If(True, 1, 2 and)", "error: Expected an identifier, number or string"},
              {"a.1", "error: Expected <ident> but got <integer>"},
              {"a.(", "error: Expected <ident> but got \"(\""},
              {"2x", "error: Expected EOF - trailing text in expression"},
              {"'it''s'", "error: Expected EOF - trailing text in expression"},
              {"1; 2", "error: Expected EOF - trailing text in expression"},
              {"a := 1", "error: Expected EOF - trailing text in expression"},
              {"'abc", "error: Unterminated string found"},
              {"5.", "error: Invalid floating-point constant - expected one or more digits after \".\""},
              {"1.e3", "error: Invalid floating-point constant - expected one or more digits after \".\""},
              {"2e+", "error: Invalid floating-point constant - expected one or more digits as part of exponent"},
              {"1 :2", "error: Invalid operator in source (:2)"},
              {"1 + $", "error: Invalid character in source (#36)"},
              {"1 # 2", "error: Invalid character in source (#35)"},
              {"99999999999999999999", "error: '99999999999999999999' is not a valid integer value"},
              {"9223372036854775807", "integer 9223372036854775807"},
              {"1e999", "error: '1e999' is not a valid floating point value"},
              {"1 \t\r\n+ 1", "float 2"}},
             TScopeKind::Numeric);
    // A code unit 0 ends the text.
    EXPECT_EQ(Outcome(std::string("1 + 2\0garbage", 13)), "float 3");
}

TEST(ExpressionTest, NamesCallsAndMembers) {
    // An unknown name is a failure of the evaluation, not of the compile.
    {
        // Compiles directly, because Outcome would hide at which step the failure arises.
        TExpressionScope scope;
        RegisterNumericExpressionFunctions(scope);
        TExpressionProgram program(scope);
        TString error;
        EXPECT_TRUE(TExpressionCompiler::Compile(u"Foo(1)", scope, program, error)) << StrToUtf8(error);
    }
    // The callee is looked up before its arguments are evaluated, so Foo(1 / 0) complains about
    // Foo and not about the division. Names ignore case, and square brackets call just as
    // parentheses do. A function that is not called is no usable value. A sign binds tighter than
    // a call, so -If(True, 1, 2) tries to negate If itself; -(If(True, 1, 2)) would avoid this
    // grouping.
    RunTable({{"Foo(1)", "error: Couldn't find Foo"},
              {"Foo(1 / 0)", "error: Couldn't find Foo"},
              {"StrIn('a', 'b')", "error: Couldn't find StrIn"},
              {"IF(TRUE, 1, 2)", "integer 1"},
              {"If(1, 2, 3)", "integer 3"},
              {"If[True, 1, 2]", "integer 1"},
              {"True(1)", "error: Tried to invoke non-function / non-indexed-property"},
              {"(1 + 2)(3)", "error: Tried to invoke non-function / non-indexed-property"},
              {"If", "error: Interface not supported"},
              {"If + 1", "error: Interface not supported"},
              {"NullDiv(If, 1)", "error: Interface not supported"},
              {"-If(True, 1, 2)", "error: Interface not supported"},
              {"1.5 .x", "error: Couldn't find x"},
              {"True.x", "error: Couldn't find x"},
              {"True.", "error: Couldn't find "}},
             TScopeKind::Numeric);
}

TEST(ExpressionTest, StackLimit) {
    // The callee takes one entry and each argument one, so 31 arguments fit and 32 do not.
    auto call = [](int args) {
        // Pos takes two arguments, so even the call that fits ends in an error. Its message about
        // 31 arguments shows that all of them got onto the stack before they were counted.
        std::string text = "Pos(";
        for (int i = 0; i < args; ++i) text += i ? ",1" : "1";
        return text + ")";
    };
    EXPECT_EQ(Outcome(call(31)), "error: Expected 2 arguments, but received 31");
    EXPECT_EQ(Outcome(call(32)), "error: Stack underflow");
    // Each waiting left operand holds one entry.
    std::string nested;
    // Every "1 + (" leaves its 1 waiting until the bracket closes, and 40 of them exceed the 32
    // entries.
    for (int i = 0; i < 40; ++i) nested += "1 + (";
    nested += "1" + std::string(40, ')');
    EXPECT_EQ(Outcome(nested), "error: Stack underflow");
    // Parentheses alone keep nothing pending, and deep nesting fails with a message, never a crash.
    EXPECT_EQ(Outcome(std::string(100, '(') + "1" + std::string(100, ')')), "integer 1");
    // The brackets are never closed, but the nesting limit is hit before the missing ")" could be
    // reported.
    EXPECT_EQ(Outcome(std::string(100000, '(') + "1"), "error: Stack underflow");
    // An even number of signs cancels out, so the result is 1 again; signs in a row do not use up
    // the stack as waiting operands do.
    EXPECT_EQ(Outcome(std::string(1000, '-') + "1"), "integer 1");
    // Far more signs run into another limit, that on the size of the compiled program, and again
    // end in a message.
    EXPECT_EQ(Outcome(std::string(65536, '-') + "1"), "error: Expression too complex (too many constants)");
}

// NullDiv gives its third argument, or 0 without one, when the divisor is 0. Percent(50, 200) is
// 50 / 200 * 100 = 25 and PercentDeviation(100, 110) is (110 - 100) / 100 * 100 = 10; both give 0
// for a base of 0. Percent also gives 0 for an operand that is no number.
TEST(ExpressionTest, NumericFunctions) {
    // If is an ordinary function: all arguments are evaluated before the choice, so 1 / 0 fails
    // even in the branch not taken. Just the boolean True selects the first branch; 1 and 'True'
    // select the second. Pos ignores case and counts from 1, so 0 stands for not found, for an
    // empty search text and for arguments that are not text.
    RunTable({{"NullDiv(7, 0)", "float 0"},
              {"NullDiv(7, 0, -1)", "float -1"},
              {"NullDiv(7, 2, 5)", "float 3.5"},
              {"NullDiv(7)", "error: Expected 2 arguments, but received 1"},
              {"NullDiv(1, 2, 3, 4)", "error: Expected 2 arguments, but received 4"},
              {"Percent(50, 200)", "float 25"},
              {"Percent('50', 200)", "float 25"},
              {"Percent(5, 0)", "float 0"},
              {"Percent('x', 4)", "float 0"},
              {"Percent(nil, 4)", "float 0"},
              {"PercentDeviation(100, 110)", "float 10"},
              {"PercentDeviation(0, 5)", "float 0"},
              {"PercentDeviation(1)", "error: Expected 2 arguments, but received 1"},
              {"If(True, 1, 2)", "integer 1"},
              {"If(1, 'a', 'b')", "text b"},
              {"If('True', 1, nil)", "nil"},
              {"If(True, 1, 1 / 0)", "error: Floating point division by zero"},
              {"If(True, 1)", "error: Expected 3 arguments, but received 2"},
              {"Pos('b', 'ABC')", "integer 2"},
              {"Pos('', 'abc')", "integer 0"},
              {"Pos('x', 'abc')", "integer 0"},
              {"Pos(1, '1')", "integer 0"},
              {"Pos('a', 1)", "integer 0"}},
             TScopeKind::Numeric);
}

// These functions ignore case, unlike the comparison operators: StrLess('a', 'B') is true, while
// 'B' < 'a' is true for the operator. An empty text starts and ends every text here, yet StrIn
// does not find it.
TEST(ExpressionTest, TextTests) {
    // StrInRange includes its bounds and takes them in either order, so 'm' lies between 'z' and
    // 'a'. StrEqual treats a number or nil as an empty text. "not" before a call needs parentheses
    // around the call, since it would otherwise apply to the function itself.
    RunTable({{"StrStarts('', 'abc')", "true"},
              {"StrEnds('', 'abc')", "true"},
              {"StrIn('', 'abc')", "false"},
              {"StrEnds('BC', 'abc')", "true"},
              {"StrEnds('AB', 'abc')", "false"},
              {"StrStarts('AB', 'abc')", "true"},
              {"StrIn('B', 'abc')", "true"},
              {"StrStarts('abcd', 'abc')", "false"},
              {"StrEnds('abcd', 'abc')", "false"},
              {"StrEqual('Abc', 'aBC')", "true"},
              {"StrEqual('abc', 'ABC')", "true"},
              {"StrEqual(5, '')", "true"},
              {"StrEqual(nil, '')", "true"},
              {"StrEqual('a', True)", "false"},
              {"StrLess('a', 'B')", "true"},
              {"StrLessEqual('b', 'B')", "true"},
              {"StrGreater('B', 'a')", "true"},
              {"StrGreaterEqual('a', 'B')", "false"},
              {"StrInRange('m', 'z', 'a')", "true"},
              {"StrInRange('a', 'a', 'a')", "true"},
              {"StrInRange('A', 'b', 'z')", "false"},
              {"StrInRange(1, 'a', 'z')", "true"},
              {"StrInRange('m', 1, 'z')", "false"},
              {"StrInRange('a', 'b')", "error: Expected 3 arguments, but received 2"},
              {"StrIn('a')", "error: Expected 2 arguments, but received 1"},
              {"Percent(1, 2)", "error: Couldn't find Percent"},
              {"not (StrIn('a', 'cab'))", "false"},
              {"not StrIn('a', 'cab')", "error: Interface not supported"}},
             TScopeKind::Builder);
}

TEST(ExpressionTest, ProgramRunsAgainWithItsOwnData) {
    // A host function whose answer changes between runs: the compiled form is reused as is.
    TExpressionScope scope;
    RegisterNumericExpressionFunctions(scope);
    double current = 0;
    // The lambda holds current by reference, so a new value set between two runs is seen without
    // compiling again.
    scope.AddFunction(u"Value", [&current](std::span<const TExpressionValue>, TExpressionValue& r, TString&) {
        r.SetFloat(current);
        return true;
    });
    TExpressionProgram program(scope);
    TString error;
    ASSERT_TRUE(TExpressionCompiler::Compile(u"NullDiv(100, Value(), -1) + 'x'", scope, program, error))
        << StrToUtf8(error);
    TExpressionValue v;
    // With 0 the division falls back to -1, which joined with 'x' gives -1x; with 4 it is 100 / 4
    // = 25, so 25x. A result kept from the first run would show up in the second.
    for (double d : {0.0, 4.0}) {
        current = d;
        ASSERT_TRUE(program.Evaluate(v, error)) << StrToUtf8(error);
        EXPECT_EQ(StrToUtf8(v.Text), d == 0 ? "-1x" : "25x");
    }
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

// Makes the moment of compiling visible: Fills counts how often the scope is filled. The last two
// arguments passed to the base are the headline of a failure report and the label of its name
// line, as in "Formula=Margin".
class TTestExpression : public TExpression {
public:
    TTestExpression(TStringView name, TStringView text) : TExpression(name, text, u"Invalid formula.", u"Formula") {}
    int Fills = 0;

protected:
    void FillScope(TExpressionScope& scope) override {
        ++Fills;
        RegisterNumericExpressionFunctions(scope);
    }
};

TEST(ExpressionObjectTest, EmptyTextIsNeutralAndCompilesNothing) {
    TTestExpression e(u"F", u" \t\r\n ");
    // The value starts as 5 so that the test can tell a result set to nil from one left untouched.
    TExpressionValue v = TExpressionValue::OfInteger(5);
    TString error;
    ASSERT_TRUE(e.Run(v, nullptr, error));
    EXPECT_EQ(v.Kind, TExpressionKind::Nil);
    EXPECT_EQ(TExpression::NumberResult(v), 0);
    EXPECT_FALSE(TExpression::BooleanResult(v));
    // A text of blanks and line ends succeeds without the scope ever being filled.
    EXPECT_EQ(e.Fills, 0);
}

TEST(ExpressionObjectTest, CompilesOnceAndRunsAgain) {
    TTestExpression e(u"F", u"\t NullDiv(7, 2) \r\n");
    // Blanks, tabs and line ends around the text are cut off, and reports show the shortened text
    // too.
    EXPECT_EQ(StrToUtf8(e.Text()), "NullDiv(7, 2)");
    TExpressionValue v;
    TString error;
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(e.Run(v, nullptr, error)) << StrToUtf8(error);
        EXPECT_EQ(TExpression::NumberResult(v), 3.5);
    }
    // Two runs, one filling: the second run uses the program compiled by the first.
    EXPECT_EQ(e.Fills, 1);
}

// These readings do not convert. The text 5 counts as 0 here, although arithmetic inside a formula
// would read it as 5, and the integer 1 is not true. A caller gets a neutral value instead of an
// error.
TEST(ExpressionObjectTest, ResultReadings) {
    EXPECT_EQ(TExpression::NumberResult(TExpressionValue::OfText(u"5")), 0);
    EXPECT_EQ(TExpression::NumberResult(TExpressionValue::OfBoolean(true)), 0);
    EXPECT_EQ(TExpression::NumberResult(TExpressionValue::OfInteger(-3)), -3);
    EXPECT_FALSE(TExpression::BooleanResult(TExpressionValue::OfInteger(1)));
    EXPECT_FALSE(TExpression::BooleanResult(TExpressionValue::OfText(u"True")));
    EXPECT_TRUE(TExpression::BooleanResult(TExpressionValue::OfBoolean(true)));
}

// A failure is remembered by the object. The first run reports it, and later runs still return
// false but add nothing, so a formula used for many cells does not flood the output.
TEST(ExpressionObjectTest, FailsOnceWithItsReportThenSilently) {
    TExpressionValue v;
    TString error;
    {
        THttpCommandStrings output;
        TTestExpression e(u"Margin", u" Foo(1) ");
        EXPECT_FALSE(e.Run(v, &output, error));
        EXPECT_EQ(output.Lines(), (TStringList{u"Error: Invalid formula.", u"Formula=Margin", u"Input=Foo(1)",
                                               u"Info=Couldn't find Foo"}));
        EXPECT_TRUE(e.Failed());
        EXPECT_FALSE(e.Run(v, &output, error));
        // Still the four lines of the first run.
        EXPECT_EQ(output.Count(), 4u);
        EXPECT_TRUE(error.empty());
    }
    {
        // No name: no name line. Compile errors are reported the same way.
        THttpCommandStrings output;
        TTestExpression e(u"", u"If(1, 2");
        EXPECT_FALSE(e.Run(v, &output, error));
        EXPECT_EQ(output.Lines(),
                  (TStringList{u"Error: Invalid formula.", u"Input=If(1, 2", u"Info=Expected \")\" but got <eof>"}));
    }
    {
        TTestExpression e(u"Margin", u"7 / 0");
        // Without an output to write to, the bare message comes back in error, with no headline or
        // name.
        EXPECT_FALSE(e.Run(v, nullptr, error));
        EXPECT_EQ(StrToUtf8(error), "Floating point division by zero");
        // Cleared by hand, so that a message written by the second run could not pass for the old
        // one.
        error.clear();
        EXPECT_FALSE(e.Run(v, nullptr, error));
        EXPECT_TRUE(error.empty());
    }
}

}  // namespace
}  // namespace molvex

/*
 * Pins down how a script value converts between numbers, text, dates and booleans, how a failed
 * conversion surfaces, and how string and array payloads are shared and paid for. Most checks
 * build a value, call one conversion and compare the result, and the tests share no state. Order
 * matters in the last two: the array test writes to a copy after making it, and the budget test
 * reads the final balance once the values and their memory scope are gone.
 */
#include <gtest/gtest.h>

#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"

namespace molvex {
namespace {

TEST(ScriptValueTest, ToStringWritesFifteenDigitsAndDates) {
    const struct {
        TScriptValue Value;
        const char* Text;
    } cases[] = {
        {TScriptValue(0.1 + 0.2), "0.3"},  // 15 digits, never the 17 of an exact round trip
        {TScriptValue(1.0 / 3), "0.333333333333333"},
        {TScriptValue(1e20), "1E20"},
        {TScriptValue(123456789012345.0), "123456789012345"},
        {TScriptValue(1234567890123456.0), "1.23456789012346E15"},
        {TScriptValue(0.0001), "0.0001"},
        {TScriptValue(0.00001), "1E-5"},
        {TScriptValue(-2.5), "-2.5"},
        {TScriptValue(int32_t{-7}), "-7"},
        {TScriptValue(int64_t{1} << 40), "1099511627776"},
        {TScriptValue(true), "True"},
        {TScriptValue(), ""},
        {TScriptValue::DateTime(EncodeDate(2024, 2, 29)), "2024-02-29"},
        {TScriptValue::DateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)), "2024-02-29 13:05:09"},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToUtf8(c.Value.ToString()), c.Text);
}

TEST(ScriptValueTest, NumberConversionsRoundHalfToEvenAndReadText) {
    // A half goes to its even neighbour, so 2.5 gives 2 while 3.5 gives 4; rounding halves upwards
    // would give 3 for the first.
    EXPECT_EQ(TScriptValue(2.5).ToInteger(), 2);
    EXPECT_EQ(TScriptValue(3.5).ToInteger(), 4);
    EXPECT_EQ(TScriptValue(-2.5).ToInteger(), -2);
    EXPECT_EQ(TScriptValue(u" 12 ").ToInteger(), 12);
    EXPECT_EQ(TScriptValue(u"$FF").ToInteger(), 255);
    EXPECT_EQ(TScriptValue(u"2.5").ToInteger(), 2);
    // Nine billion does not fit in 32 bits, so this text has to be read at full 64-bit width.
    EXPECT_EQ(TScriptValue(u"9000000000").ToInt64(), 9000000000);
    EXPECT_DOUBLE_EQ(TScriptValue(u" 1.5e3 ").ToDouble(), 1500);
    // True counts as -1 in arithmetic, not 1.
    EXPECT_DOUBLE_EQ(TScriptValue(true).ToDouble(), -1);
    EXPECT_DOUBLE_EQ(TScriptValue().ToDouble(), 0);
    EXPECT_TRUE(TScriptValue(u"tRUE").ToBoolean());
    EXPECT_FALSE(TScriptValue(u"0").ToBoolean());
    EXPECT_DOUBLE_EQ(TScriptValue(u"2024-01-02").ToDateTime(), EncodeDate(2024, 1, 2));
}

TEST(ScriptValueTest, FailedConversionsThrowScriptErrorsAndForgivingOnesDoNot) {
    EXPECT_THROW(TScriptValue(u"12a").ToInteger(), EScriptError);
    EXPECT_THROW(TScriptValue(u"abc").ToDouble(), EScriptError);
    EXPECT_THROW(TScriptValue::Null().ToString(), EScriptError);
    EXPECT_THROW(TScriptValue::Null().ToDouble(), EScriptError);
    // 3e9 lies above 2147483647, and the conversion throws instead of wrapping to a negative
    // number.
    EXPECT_THROW(TScriptValue(3e9).ToInteger(), EScriptError);
    EXPECT_THROW(TScriptValue(u"maybe").ToBoolean(), EScriptError);
    // The throw itself is asserted above; this block is about the wording, which names the source
    // and the target type.
    try {
        TScriptValue::Null().ToDouble();
    } catch (const EScriptError& e) {
        EXPECT_EQ(StrToUtf8(e.Message()), "Could not convert variant of type (Null) into type (Double)");
    }
    EXPECT_EQ(TScriptValue(u"abc").ToDoubleOrZero(), 0);
    EXPECT_EQ(TScriptValue::Null().ToStringOrEmpty(), u"");
    EXPECT_EQ(TScriptValue(1.5).ToStringOrEmpty(), u"1.5");
}

TEST(ScriptValueTest, ArraysAreValuesThatShareUntilChanged) {
    TScriptValue a = TScriptValue::Array({TScriptValue(int32_t{1}), TScriptValue(u"x")});
    TScriptValue b = a;
    // b has to get its own elements before this write, or a would read 9 as well.
    b.MutableArray()[0] = TScriptValue(int32_t{9});
    EXPECT_EQ(a.RawArray()[0].RawInteger(), 1);
    EXPECT_EQ(b.RawArray()[0].RawInteger(), 9);
    // The low bound is 5, but RawArray counts from 0: after the length is set to 3, element [2] is
    // the one scripts would index as 7.
    TScriptValue low = TScriptValue::Array({}, 5);
    low.SetArrayLength(3);
    EXPECT_EQ(low.ArrayLow(), 5);
    EXPECT_EQ(low.RawArray().size(), 3u);
    EXPECT_TRUE(low.RawArray()[2].IsEmpty());
}

TEST(ScriptValueTest, PayloadsAreChargedToTheBudgetOfTheScopeAndReleased) {
    auto budget = std::make_shared<TScriptBudget>(std::chrono::steady_clock::now(), 4096);
    {
        TScriptMemoryScope scope(&budget);
        TScriptValue s(TString(100, u'x'));
        // 100 characters of two bytes each make 200; the check is a lower bound, which leaves room
        // for overhead.
        EXPECT_GE(budget->UsedBytes(), 200u);
        TScriptValue copy = s;  // shared: charged once
        const size_t used = budget->UsedBytes();
        EXPECT_EQ(copy.RawString().size(), 100u);
        EXPECT_EQ(budget->UsedBytes(), used);
        // 5000 characters need 10000 bytes, more than the 4096 of the whole budget.
        EXPECT_THROW(TScriptValue(TString(5000, u'y')), TScriptLimit);
        TScriptValue a = TScriptValue::Array({});
        EXPECT_THROW(a.SetArrayLength(1000000), TScriptLimit);
    }
    // Also shows that the two refused requests left no charge behind.
    EXPECT_EQ(budget->UsedBytes(), 0u);
}

}  // namespace
}  // namespace molvex

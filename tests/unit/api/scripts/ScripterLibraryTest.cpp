/*
 * Calls the functions of the script library by name through a fixture and compares what a script
 * would get: the kind and text of the result, the error message, or the arguments written back.
 * Tables cover the functions that depend on their arguments alone. Separate tests deal with those
 * that work on state held by the fixture, such as inputs, database variables and output records,
 * where the order of the calls decides the results. The last test halts a sleeping call from a
 * second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "api/scripts/ScripterLibrary.h"
#include "foundation/UtilDate.h"
#include "unit/api/scripts/ScriptFixture.h"

namespace molvex {
namespace {

using test::TScriptFixture;
using K = TScriptValueKind;
using V = TScriptValue;

V Date(int year, int month, int day) { return V::DateTime(EncodeDate(year, month, day)); }
V DateTime(int year, int month, int day, int hour, int minute, int second) {
    return V::DateTime(EncodeDateTime(year, month, day, hour, minute, second, 0));
}

// The value as a test states it: its kind and its text.
std::string Shown(const V& value) {
    return StrToUtf8(ScriptValueKindName(value.Kind())) + ":" + StrToUtf8(value.ToStringOrEmpty());
}

TEST(ScripterLibrary, RegistersTheLibraryOnce) {
    const auto& library = ScripterLibrary();
    // Comparing the pointers shows that both calls hand out one shared library, not equal copies.
    EXPECT_EQ(library.get(), ScripterLibrary().get());
    EXPECT_EQ(library->Constants().size(), 6u);
    // The counts are exact, so registering another function means raising this number and the same
    // one in the decode test.
    EXPECT_EQ(library->Functions().size(), 104u);
    ASSERT_EQ(library->Classes().size(), 2u);
    EXPECT_EQ(library->Classes()[0]->Name(), u"TInternalCommand");
    EXPECT_EQ(library->Classes()[1]->Name(), u"TStrings");
    EXPECT_EQ(library->RunConstants().size(), 7u);
    EXPECT_EQ(library->RunObjects().size(), 40u);
    for (const auto& constant : library->Constants()) {
        if (constant.Name == u"SystemPlatform") {
            EXPECT_EQ(constant.Value.ToString(), u"Linux");
        }
        if (constant.Name == u"PathDelim") {
            EXPECT_EQ(constant.Value.ToString(), u"/");
        }
        if (constant.Name == u"NewLine") {
            EXPECT_EQ(constant.Value.ToString(), u"\n");
        }
    }
}

TEST(ScripterLibrary, Functions) {
    TScriptFixture f;
    // The expected text starts with the kind because similar functions differ in it: StrToDate and
    // EncodeDate give a plain Double, 45356 days after 1899-12-30, while StrToDateTime gives a
    // Date.
    const struct {
        const char* Name;
        // Text positions count from 1, and those outside the text are tolerated: Copy from 0
        // starts at the first character, Insert at 99 appends, and Delete at 5 leaves abc alone.
        // The Trim row states the length 5 so that the closing null character belongs to the text
        // being trimmed.
        std::vector<V> Arguments;
        std::string Expected;  // kind:text
    } cases[] = {
        {"Between", {V(5), V(1), V(10)}, "Boolean:True"},
        {"Between", {V(10), V(1), V(10)}, "Boolean:True"},
        {"Between", {V(0), V(1), V(10)}, "Boolean:False"},
        {"StrIn", {V(u" abc "), V(u"x"), V(u"ABC")}, "Boolean:True"},
        {"StrIn", {V(u"a"), V(u"b")}, "Boolean:False"},
        {"Pos", {V(u""), V(u"abc")}, "Integer:0"},
        {"Pos", {V(u"B"), V(u"abc")}, "Integer:0"},
        {"Pos", {V(u"bc"), V(u"abc")}, "Integer:2"},
        {"Copy", {V(u"abc"), V(0), V(2)}, "String:ab"},
        {"Copy", {V(u"abc"), V(2), V(99)}, "String:bc"},
        {"Copy", {V(u"abc"), V(1), V(0)}, "String:"},
        {"Delete", {V(u"abc"), V(5), V(1)}, "String:abc"},
        {"Delete", {V(u"abc"), V(2), V(1)}, "String:ac"},
        {"Insert", {V(u"X"), V(u"abc"), V(0)}, "String:Xabc"},
        {"Insert", {V(u"X"), V(u"abc"), V(2)}, "String:aXbc"},
        {"Insert", {V(u"X"), V(u"abc"), V(99)}, "String:abcX"},
        {"ExtractName", {V(u"abc")}, "String:abc"},
        {"ExtractItem", {V(u"abc")}, "String:abc"},
        {"ExtractValue", {V(u"abc")}, "String:"},
        {"ExtractValue", {V(u"a=b=c")}, "String:b=c"},
        {"FindAttribute", {V(u"[Color].[Red],[Size].[XL]"), V(u" size ")}, "String:XL"},
        {"Chr", {V(65)}, "String:A"},
        {"Length", {V(u"abc")}, "Integer:3"},
        {"Length", {V::Array({V(1), V(2)})}, "Integer:2"},
        {"CompareStr", {V(u"a"), V(u"b")}, "Integer:-1"},
        {"CompareStr", {V(u"a"), V(u"A"), V(true)}, "Integer:0"},
        {"CompareText", {V(u"abd"), V(u"ABC")}, "Integer:1"},
        {"StrReplace", {V(u"aXbx"), V(u"x"), V(u"-")}, "String:a-b-"},
        {"StrReplace", {V(u"abc"), V(u""), V(u"-")}, "String:abc"},
        {"Trim", {V(TString(u"\t a \0", 5))}, "String:a"},
        {"TrimRight", {V(u" a ")}, "String: a"},
        {"UpperCase", {V(u"straße ä")}, "String:STRAßE Ä"},
        {"DateTimeToStr", {Date(2024, 3, 5)}, "String:2024-03-05"},
        {"DateTimeToStr", {DateTime(2024, 3, 5, 14, 7, 9)}, "String:2024-03-05 14:07:09"},
        {"DateToStr", {DateTime(2024, 3, 5, 14, 7, 9)}, "String:2024-03-05"},
        {"TimeToStr", {DateTime(2024, 3, 5, 14, 7, 9)}, "String:14:07:09"},
        {"StrToDate", {V(u"2024-03-05")}, "Double:45356"},
        {"StrToDateTime", {V(u"2024-03-05 12:00")}, "Date:2024-03-05 12:00:00"},
        {"StrToTime", {V(u"6:00 PM")}, "Date:1899-12-30 18:00:00"},
        {"FloatToStr", {V(0.1 + 0.2)}, "String:0.3"},
        {"FloatToStr", {V(1e20)}, "String:1E20"},
        {"FormatFloat", {V(u"#,##0.00"), V(1234.5)}, "String:1,234.50"},
        {"FormatFloat", {V(u"0.###"), V(2.0)}, "String:2"},
        {"FormatFloat", {V(u"0.0;(0.0)"), V(-1.26)}, "String:(1.3)"},
        {"FormatDateTime", {V(u"dd.mm.yyyy hh:nn:ss"), DateTime(2024, 3, 5, 14, 7, 9)}, "String:05.03.2024 14:07:09"},
        {"FormatDateTime", {V(u"d/m/yy h:mm \"h\""), DateTime(2024, 3, 5, 14, 7, 9)}, "String:5/3/24 14:07 h"},
        {"IntToHex", {V(255), V(4)}, "String:00FF"},
        {"IntToHex", {V(-1), V(2)}, "String:FFFFFFFF"},
        {"IntToStr", {V(int64_t{1} << 40)}, "String:1099511627776"},
        {"StrToInt", {V(u" 12")}, "Integer:12"},
        {"StrToIntDef", {V(u"12a"), V(7)}, "Integer:7"},
        {"StrToFloat", {V(u"1.5")}, "Double:1.5"},
        {"VarIsNull", {V::Null()}, "Boolean:True"},
        {"VarIsNull", {V()}, "Boolean:False"},
        {"VarToStr", {V::Null()}, "String:"},
        {"MonthsBetween", {Date(2024, 1, 1), Date(2024, 1, 31)}, "Integer:0"},
        {"YearsBetween", {Date(2023, 1, 1), Date(2024, 1, 1)}, "Integer:0"},
        {"YearsBetween", {Date(2024, 1, 1), Date(2023, 1, 1)}, "Integer:0"},
        {"DaysBetween", {DateTime(2024, 1, 3, 1, 0, 0), Date(2024, 1, 1)}, "Integer:2"},
        {"HoursBetween", {Date(2024, 1, 2), DateTime(2024, 1, 1, 12, 30, 0)}, "Integer:11"},
        {"IncMonth", {Date(2024, 1, 31), V(1)}, "Date:2024-02-29"},
        {"IncYear", {Date(2024, 2, 29), V(1)}, "Date:2025-02-28"},
        {"IncHour", {Date(2024, 1, 1), V(-1)}, "Date:2023-12-31 23:00:00"},
        {"EndOfMonth", {V(2024), V(2)}, "Date:2024-02-29"},
        {"DayOfWeek", {Date(2024, 3, 4)}, "Integer:1"},
        {"EncodeDate", {V(2024), V(3), V(5)}, "Double:45356"},
        {"IsLeapYear", {V(1900)}, "Boolean:False"},
        {"IsLeapYear", {V(2000)}, "Boolean:True"},
        {"Round", {V(2.5)}, "Integer:2"},
        {"Round", {V(3.5)}, "Integer:4"},
        {"RoundTo", {V(0.125), V(2)}, "Double:0.12"},
        {"RoundTo", {V(0.375), V(2)}, "Double:0.38"},
        {"RoundTo", {V(1234), V(-2)}, "Double:1200"},
        {"Int", {V(-1.7)}, "Double:-1"},
        {"Frac", {V(-1.5)}, "Double:-0.5"},
        {"Ceil", {V(1.1)}, "Integer:2"},
        {"Floor", {V(-1.1)}, "Integer:-2"},
        {"Trunc", {V(-2.9)}, "Integer:-2"},
        {"Inc", {V(2147483647)}, "Integer:-2147483648"},
        {"NullDiv", {V(1), V(0)}, "Double:0"},
        {"NullDiv", {V(1), V(0), V(7)}, "Double:7"},
        {"Percent", {V(50), V(200)}, "Double:25"},
        {"Percent", {V(50), V(0)}, "Double:0"},
        {"PercentDeviation", {V(200), V(300)}, "Double:50"},
        {"PercentDeviation", {V(200), V(0)}, "Double:0"},
        {"PercentDeviation", {V(0), V(5)}, "Double:INF"},
        {"Ln", {V(-1)}, "Double:NAN"},
        {"Sqr", {V(-3)}, "Double:9"},
    };
    // Halves go to the even neighbour: Round turns 2.5 into 2 and 3.5 into 4, and RoundTo turns
    // 0.125 into 0.12 and 0.375 into 0.38, both exact in binary and so true ties. Positive digits
    // in RoundTo count after the point and negative ones before it, so 1234 with -2 gives 1200.
    // Inc wraps around at the 32-bit limit.
    for (const auto& c : cases) {
        // Function names repeat, so the trace adds the row number, the distance of c from the
        // start of the array. This needs c to be a reference to the element, not a copy.
        SCOPED_TRACE(std::string(c.Name) + " case " + std::to_string(&c - cases));
        // Time spans drop the unfinished unit: the 11.5 hours from 12:30 to midnight count as 11,
        // and the 365 days from 2023-01-01 to 2024-01-01 still count as 0 years. IncMonth and
        // IncYear stop at the last day of a shorter month, so January 31 becomes February 29 in
        // 2024.
        EXPECT_EQ(Shown(f.Call(Utf8ToStr(c.Name), c.Arguments)), c.Expected);
    }
}

TEST(ScripterLibrary, ErrorsStopTheScriptWithTheirMessages) {
    TScriptFixture f;
    // A number too large for 32 bits gets the same message as malformed text, and a comma is not
    // accepted as the decimal separator.
    const struct {
        const char* Name;
        std::vector<V> Arguments;
        TString Message;
    } cases[] = {
        {"StrToInt", {V(u"12a")}, u"'12a' is not a valid integer value"},
        {"StrToInt", {V(u"99999999999")}, u"'99999999999' is not a valid integer value"},
        {"StrToFloat", {V(u"1,5")}, u"'1,5' is not a valid floating point value"},
        {"StrToDate", {V(u"2024-13-01")}, u"'2024-13-01' is not a valid date"},
        {"StrToTime", {V(u"25:00")}, u"'25:00' is not a valid time"},
        {"StrToDateTime", {V(u"2024-03-05 x")}, u"'2024-03-05 x' is not a valid date and time"},
        {"EncodeDate", {V(2023), V(2), V(29)}, u"Invalid argument to date encode"},
        {"EncodeTime", {V(24), V(0), V(0), V(0)}, u"Invalid argument to time encode"},
        {"RaiseError", {V(u"Stop here.")}, u"Stop here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(f.ErrorOf(Utf8ToStr(c.Name), c.Arguments), c.Message);
    }
    EXPECT_FALSE(f.ErrorOf(u"RoundTo", {V(1), V(21)}).empty());
}

TEST(ScripterLibrary, DecodeWritesItsReferenceArguments) {
    TScriptFixture f;
    // The empty values are places for the call to write to, since the parts come back through the
    // arguments. The first argument is the date itself, which is why the loop below starts at 1.
    f.Call(u"DecodeDateTime", {DateTime(2024, 3, 5, 14, 7, 9), V(), V(), V(), V(), V(), V(), V()});
    ASSERT_EQ(f.LastArguments.size(), 8u);
    std::vector<int32_t> parts;
    for (size_t i = 1; i < 8; ++i) parts.push_back(f.LastArguments[i].ToInteger());
    EXPECT_EQ(parts, (std::vector<int32_t>{2024, 3, 5, 14, 7, 9, 0}));
    EXPECT_EQ(ScripterLibrary()->Functions().size(), 104u);
    for (const TScriptMethod& method : ScripterLibrary()->Functions())
        if (method.Name == u"DecodeDate") {
            // Positions count from 0, so 1 to 3 are the three arguments after the date.
            EXPECT_EQ(method.ByReference, (std::vector<int32_t>{1, 2, 3}));
        }
}

TEST(ScripterLibrary, InputsAndOutputs) {
    TScriptFixture f;
    f.Input[u"Price"] = 12.5;
    f.Input[u"City"] = TString(u"Berlin");
    f.Database->Variables = {{u"Region", u"North"}};
    EXPECT_EQ(Shown(f.Call(u"GetInput", {V(u"Price")})), "Double:12.5");
    EXPECT_EQ(Shown(f.Call(u"GetInput", {V(u"City")})), "String:Berlin");
    // Input names must match exactly, so price finds nothing and gives null. A database variable
    // is found whatever its case or outer blanks, and an unknown one gives an empty string.
    EXPECT_TRUE(f.Call(u"GetInput", {V(u"price")}).IsNull());
    EXPECT_EQ(Shown(f.Call(u"DatabaseVariable", {V(u" region ")})), "String:North");
    EXPECT_EQ(Shown(f.Call(u"DatabaseVariable", {V(u"Nowhere")})), "String:");

    // Nothing to set before the first record.
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Total"), V(1)})), "Boolean:False");
    EXPECT_TRUE(f.Call(u"GetOutput", {V(u"Total")}).IsNull());
    EXPECT_EQ(Shown(f.Call(u"AddOutput")), "Integer:0");
    // Field names ignore case and outer blanks, and a value takes the kind of its field: the text
    // 2.5 is stored in Total as a Double, and the number 7 in Name as a string.
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u" total "), V(u"2.5")})), "Boolean:True");
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Name"), V(7)})), "Boolean:True");
    EXPECT_EQ(Shown(f.Call(u"AddOutput")), "Integer:1");
    // The text is not a number, yet the call returns True and the field reads back as 0.
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Total"), V(u"abc")})), "Boolean:True");
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Nope"), V(1)})), "Boolean:False");
    // The third argument picks a record, counted from 0, and with two records index 2 does not
    // exist. Without an index the calls use the record added last, so Total reads 2.5 only when
    // record 0 is asked for.
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Total"), V(1), V(2)})), "Boolean:False");
    EXPECT_EQ(Shown(f.Call(u"GetOutput", {V(u"Total"), V(0)})), "Double:2.5");
    EXPECT_EQ(Shown(f.Call(u"GetOutput", {V(u"Name"), V(0)})), "String:7");
    EXPECT_EQ(Shown(f.Call(u"GetOutput", {V(u"Total")})), "Double:0");
    EXPECT_EQ(Shown(f.Call(u"GetOutput", {V(u"Name")})), "String:");

    f.Call(u"ClearOutput");
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Total"), V(1)})), "Boolean:False");
    // ClearOutput drops the fields along with the records, so the new record 0 has no Total to
    // set.
    EXPECT_EQ(Shown(f.Call(u"AddOutput")), "Integer:0");
    EXPECT_EQ(Shown(f.Call(u"SetOutput", {V(u"Total"), V(1)})), "Boolean:False");
    EXPECT_EQ(f.Scripter->Output().FieldsCount(), 0);
}

TEST(ScripterLibrary, SleepWakesAtAHalt) {
    TScriptFixture f;
    const auto start = std::chrono::steady_clock::now();
    // A negative time must return at once, as no thread is running yet that could end the wait.
    f.Call(u"Sleep", {V(-1)});
    std::thread halt([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        f.Scripter->Halt();
    });
    // Asks for ten minutes, while the halt comes after about 50 ms. The bound of 60 seconds leaves
    // room for a slow machine and still proves that the wait was cut short.
    f.Call(u"Sleep", {V(600000)});
    halt.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace molvex

/*
 * Checks the functions a group's text can call on strings: the value and kind they give, how their
 * input lists are kept, the length bound and a round trip through a file. A script is parsed into
 * a visual over the shared three-field table, Run evaluates it on a record built in the test, and
 * the result is read back from a variable. The fields object and the record's vectors live in the
 * test until the run is over, since the visual and the record refer to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "support/MemoryFile.h"
#include "support/TestCommand.h"
#include "unit/model/VisualTextFields.h"

namespace molvex {
namespace {

// The value the script leaves in Var1 on a record with Amount 1.5, Note "Hello" and Code "".
std::string Eval(const std::string& text) {
    // Declared before the visual, which is given its address, so that it is destroyed after it.
    TTextFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    const std::string parsed = Parse(visual, {"GROUP=Var1", "GROUPTEXT=" + text});
    // A script that does not parse gives its error lines as the result, so a failing case shows
    // the reason in place of a value.
    if (parsed != "OK") return parsed;
    std::vector<int32_t> items;
    std::vector<double> doubles = {1.5};
    // The positions follow FindField: Amount is Double 0, Note is String 0 and Code is String 1.
    std::vector<TString> strings = {u"Hello", u""};
    visual.Run(TVisualRecord{items, doubles, strings}, false);
    return Shown(visual.GetVariable(0));
}

// The letter before the colon is the kind, so the right text in the wrong kind fails too.
// Length(Field(Amount)) gives D:3 because 1.5 is read as three characters, and the emoji gives D:2
// because it takes two UTF-16 units. Copy takes a start of 2.5 as 2 but 3.5 as 4, halves going to
// the even number. Replace(aaa, aa, b) goes on behind its first match, which leaves the last a.
TEST(VisualTextFunctionsTest, Results) {
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        // Case: pairs matched ignoring case; not found gives input 2 as it is.
        {"Case(B, Nil, \"A=1\", \"b=2\")", "T:2"},
        {"Case(c, Field(Amount), \"A=1\", \"b=2\")", "D:1.5"},
        {"Case(c, , \"A=1\", \"b=2\")", "N:"},
        {"Case(A, Nil, \"a=2\", \"a=1\")", "T:1"},
        {"Case(k, Nil, \"k=x=y\")", "T:x=y"},
        {"CompareText(a, B)", "D:-1"},
        {"CompareText(abc, ABC)", "D:0"},
        {"CompareText(b, A)", "D:1"},
        {"Concat(a, 1.5, Field(Code))", "T:a1.5"},
        {"ConcatWithSpace(a, , c)", "T:a  c"},
        {"ConcatWithSpace(a, b, )", "T:a b"},
        {"ConcatWithSpace(, , c)", "T:c"},
        {"Contains(Hello, ELL)", "B:True"},
        {"Contains(Hello, Field(Code))", "B:False"},
        {"Contains(Hello, x)", "B:False"},
        {"Copy(abcdef, 0, 2)", "T:ab"},
        {"Copy(abcdef, 5, 10)", "T:ef"},
        {"Copy(abcdef, 2.5, 2)", "T:bc"},
        {"Copy(abcdef, 3.5, 1)", "T:d"},
        {"Copy(abcdef, 7, 1)", "T:"},
        {"Copy(abcdef, 1, -1)", "T:"},
        {"Copy(abcdef, 1, 1E300)", "T:abcdef"},
        {"Delete(abcdef, 2, 3)", "T:aef"},
        {"Delete(abcdef, 0, 3)", "T:abcdef"},
        {"Delete(abcdef, 7, 1)", "T:abcdef"},
        {"Delete(abcdef, 2, 0)", "T:abcdef"},
        {"Delete(abcdef, 5, 10)", "T:abcd"},
        {"In(\" red\", Red, Green)", "B:False"},
        {"In(red, Red, Green)", "B:True"},
        {"In(Field(Code), Red)", "B:False"},
        {"Length(Field(Amount))", "D:3"},
        {"Length(\"\xF0\x9F\x98\x80\")", "D:2"},
        {"LowerCase(\"\xC3\x84"
         "BC\")",
         "T:\xC3\xA4"
         "bc"},
        {"UpperCase(\"stra\xC3\x9F"
         "e\xC3\xA9\")",
         "T:STRA\xC3\x9F"
         "E\xC3\x89"},
        {"NewLine()", "T:\n"},
        {"Pos(B, abc)", "D:2"},
        {"Pos(Field(Code), abc)", "D:0"},
        {"Pos(x, abc)", "D:0"},
        {"Replace(aXbxc, x, \"-\")", "T:a-b-c"},
        {"Replace(aaa, aa, b)", "T:ba"},
        {"Replace(abc, Field(Code), x)", "T:abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.Text), c.Expected) << c.Text;
}

TEST(VisualTextFunctionsTest, ListsAndTheirLines) {
    TTextFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    // Case keeps its pairs sorted, drops a line equal to one it holds ignoring case and skips empty
    // lines; In keeps its texts in order, repeats included; NewLine takes no line.
    ASSERT_EQ(Parse(visual, {"GROUP=Note", "ITEM=Case", "ITEMID=c", "ITEMINPUT=", "ITEMINPUT=", "ITEMINPUT=x=1",
                             "ITEMINPUT=", "ITEMINPUT=X=1", "ITEMINPUT=b=2", "GROUP=Code", "ITEM=In", "ITEMID=i",
                             "ITEMINPUT=", "ITEMINPUT=z", "ITEMINPUT=a", "ITEMINPUT=z"}),
              "OK");
    TVisualPairs pairs;
    visual.ShowVisual(pairs);
    std::vector<std::string> inputs;
    for (const auto& [name, value] : pairs)
        if (name == u"ItemInput") inputs.push_back(StrToUtf8(value));
    // The first two inputs of Case are its value and its fallback; they hold their positions even
    // when empty. Behind them the empty line is gone, X=1 gave way to x=1, and b=2 sorts first. In
    // has one such leading input, then z, a, z as written.
    EXPECT_EQ(inputs, (std::vector<std::string>{"", "", "b=2", "x=1", "", "z", "a", "z"}));

    TVisual newLine(TVisualSource::vsTable, &fields);
    EXPECT_EQ(Parse(newLine, {"GROUP=Note", "ITEM=NewLine", "ITEMID=n", "ITEMINPUT=x"}),
              "Error: Too many item inputs.;Name=NewLine;Id=n;");
}

// A function that builds a text measures it first: a result at the bound is built, one past it is
// refused before it is built, the run ends there and the visual says why. ConcatWithSpace counts
// what is left after its trim.
TEST(VisualTextFunctionsTest, TextsPastTheBoundAreRefusedBeforeTheyAreBuilt) {
    constexpr size_t kMax = kVisualMaxTextLength;
    // Two halves joined by a space make kMax + 1 and are refused, while kMax - 1 with a trailing
    // space loses it to the trim and fits. Replacing a by aa doubles Note: 524288 gives exactly
    // 1048576, one more gives 1048578. In the last case 150 characters become 22500 and the next
    // Replace would make 3375000, so a short nested text meets the bound as well.
    const struct {
        const char* Text;
        size_t Note;  // the lengths of Note and Code, filled with "a"
        size_t Code;
        size_t Built;  // the length of the result; 0: refused
    } cases[] = {
        {"Concat(Field(Note), Field(Code))", kMax / 2, kMax / 2, kMax},
        {"Concat(Field(Note), Field(Code), x)", kMax / 2, kMax / 2, 0},
        {"ConcatWithSpace(Field(Note), Field(Code))", kMax - 1, 0, kMax - 1},
        {"ConcatWithSpace(Field(Note), Field(Code))", kMax / 2, kMax / 2, 0},
        {"ConcatWithSpace(Field(Code), Field(Note), Field(Code))", kMax, 0, kMax},
        {"Replace(Field(Note), A, aa)", kMax / 2, 0, kMax},
        {"Replace(Field(Note), a, aa)", kMax / 2 + 1, 0, 0},
        {"Replace(Replace(Replace(Field(Code), a, Field(Code)), a, Field(Code)), a, Field(Code))", 0, 150, 0},
    };
    for (const auto& c : cases) {
        TTextFields fields;
        TVisual visual(TVisualSource::vsTable, &fields);
        ASSERT_EQ(Parse(visual, {"GROUP=Var1", "GROUPTEXT=" + std::string(c.Text)}), "OK") << c.Text;
        std::vector<int32_t> items;
        std::vector<double> doubles = {0};
        std::vector<TString> strings = {TString(c.Note, u'a'), TString(c.Code, u'a')};
        const int32_t ran = visual.Run(TVisualRecord{items, doubles, strings}, false);
        THttpCommandStrings output;
        // Ask before the next Run: a run that succeeds clears the refusal, as the end of the loop
        // checks.
        const bool refused = visual.TextError(output);
        if (c.Built > 0) {
            EXPECT_EQ(ran, 1) << c.Text;
            EXPECT_FALSE(refused) << c.Text;
            EXPECT_EQ(visual.GetVariable(0).Text.size(), c.Built) << c.Text;
        } else {
            EXPECT_EQ(ran, 0) << c.Text;
            EXPECT_EQ(test::Lines(output), "Error: Visual too large.|MaxTextLength=1048576") << c.Text;
            // The refused text was never stored, so Var1 is still Nil.
            EXPECT_EQ(Shown(visual.GetVariable(0)), "N:") << c.Text;
        }
        // A table's visual, which no request owns, goes on with the next record.
        strings = {u"b", u"c"};
        EXPECT_EQ(visual.Run(TVisualRecord{items, doubles, strings}, false), 1) << c.Text;
        // The output still holds lines from a refused first run, so the return value is what
        // counts here.
        EXPECT_FALSE(visual.TextError(output)) << c.Text;
    }
}

// Flattens a visual to name=value lines, so that two visuals can be compared whole and a
// difference is readable.
std::vector<std::string> ShownLines(const TVisual& visual) {
    TVisualPairs pairs;
    visual.ShowVisual(pairs);
    std::vector<std::string> out;
    for (const auto& [name, value] : pairs) out.push_back(StrToUtf8(name) + "=" + StrToUtf8(value));
    return out;
}

TEST(VisualTextFunctionsTest, ListsSurviveSaveAndLoad) {
    TTextFields fields;
    TVisual visual(TVisualSource::vsTable, &fields);
    ASSERT_EQ(Parse(visual, {"GROUP=Var1", "GROUPTEXT=Case(Field(Note), Nil, \"b=2\", \"HELLO=1\", \"a=3\")",
                             "GROUP=Var2", "GROUPTEXT=In(Field(Note), x, hello)"}),
              "OK");
    TMemoryWritableFile file;
    {
        TFileWriter writer(file);
        visual.SaveFile(writer);
        // The bytes are read below, so the writer has to be closed first; a failed write shows up
        // here.
        ASSERT_TRUE(writer.Close());
    }
    TVisual loaded(TVisualSource::vsTable, &fields);
    TMemoryReadableFile source(file.Bytes);
    TFileReader reader(source);
    ASSERT_TRUE(loaded.LoadFile(reader, 20));
    // Equal lines show that the lists came back in the same order. The run below shows that they
    // still work: hello finds HELLO=1 in Case and the second text of In, both ignoring case.
    EXPECT_EQ(ShownLines(loaded), ShownLines(visual));
    std::vector<int32_t> items;
    std::vector<double> doubles = {0};
    std::vector<TString> strings = {u"hello", u""};
    loaded.Run(TVisualRecord{items, doubles, strings}, false);
    EXPECT_EQ(Shown(loaded.GetVariable(0)), "T:1");
    EXPECT_EQ(Shown(loaded.GetVariable(1)), "B:True");
}

}  // namespace
}  // namespace molvex

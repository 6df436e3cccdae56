#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/UtilString.h"
#include "model/visual/VisualText.h"

namespace molvex {
namespace {

struct TParsed {
    bool Ok = false;
    std::string Error;
    std::vector<std::string> Lines;
    std::string Bound;  // name=value of the bound a text went past
};

TParsed Parse(const std::string& text, bool addPosition = false, bool visualPrefix = false) {
    TParsed parsed;
    TStringList lines;
    TString error;
    TVisualBound bound;
    parsed.Ok = ParseVisualText(Str(text), lines, addPosition, visualPrefix, error, bound);
    parsed.Error = StrToUtf8(error);
    if (!bound.Name.empty()) parsed.Bound = StrToUtf8(bound.Name) + "=" + std::to_string(bound.Value);
    for (const TString& line : lines) parsed.Lines.push_back(StrToUtf8(line));
    return parsed;
}

// The lines with every new id replaced by its order of appearance ("#1", "#2" ...), so that texts
// that differ only in their ids compare equal and the wiring stays visible.
std::vector<std::string> Masked(const std::vector<std::string>& lines) {
    std::vector<std::string> ids, out;
    for (const std::string& line : lines) {
        const size_t brace = line.find('{');
        if (brace == std::string::npos || line.size() - brace != 38) {
            out.push_back(line);
            continue;
        }
        const std::string id = line.substr(brace);
        size_t n = 0;
        while (n < ids.size() && ids[n] != id) ++n;
        if (n == ids.size()) ids.push_back(id);
        out.push_back(line.substr(0, brace) + "#" + std::to_string(n + 1));
    }
    return out;
}

TEST(VisualTextTest, NestedLiteralsBecomeItemsLaidOutByDepth) {
    const TParsed parsed = Parse("Add(1, 2)", true);
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    // The numbers come first, the last opened first, each with its own id; the Add uses both.
    EXPECT_EQ(Masked(parsed.Lines),
              (std::vector<std::string>{"ITEM=Number", "ITEMID=#1", "ITEMINPUT=2", "ITEMX=168", "ITEMY=24",
                                        "ITEM=Number", "ITEMID=#2", "ITEMINPUT=1", "ITEMX=24", "ITEMY=24", "ITEM=Add",
                                        "ITEMID=#3", "ITEMINPUT=#2", "ITEMINPUT=#1", "ITEMX=24", "ITEMY=96"}));
}

TEST(VisualTextTest, RejectedTexts) {
    const struct {
        std::string Text;
        std::string Error;
    } cases[] = {
        {"Add(1", "Invalid brackets."},       {"Add(1))", "Invalid brackets."},
        {"Add(1, \"2)", "Invalid brackets."}, {"Foo(1)", "Function 'Foo' is invalid."},
        {"(1)", "Function '' is invalid."},   {"Add(1, IfThen(1, 2, 3))", "Function 'IfThen' is invalid."},
        {"5", "Function not at start."},      {"abc", "Function not at start."},
    };
    for (const auto& c : cases) {
        const TParsed parsed = Parse(c.Text);
        EXPECT_FALSE(parsed.Ok) << c.Text;
        EXPECT_EQ(parsed.Error, c.Error) << c.Text;
        EXPECT_TRUE(parsed.Lines.empty()) << c.Text;
    }
}

TEST(VisualTextTest, SameLinesForEquivalentTexts) {
    const struct {
        std::string Text;
        std::string Same;
    } cases[] = {
        {"Field(\"Amount\")", "Field(Amount)"},
        {"Add (1 , 2)", "Add(1,2)"},
        {"add(1,2)", "Add(1,2)"},
        {"Add(1 000, 1.50)", "Add(1000, 1.5)"},
        {"Addition(Field(Amount), 1)", "Addition(Field(Amount),1)"},
    };
    for (const auto& c : cases) {
        const TParsed parsed = Parse(c.Text), same = Parse(c.Same);
        ASSERT_TRUE(parsed.Ok && same.Ok) << c.Text;
        EXPECT_EQ(Masked(parsed.Lines), Masked(same.Lines)) << c.Text;
    }
    // The short name stays as written; the keyword too.
    EXPECT_EQ(Masked(Parse("add(1,2)").Lines)[6], "ITEM=Add");
    EXPECT_EQ(Masked(Parse("addition(1,2)").Lines)[6], "ITEM=Addition");
}

TEST(VisualTextTest, ArgumentsByPosition) {
    const struct {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        // Fixed parameters stay literals, quoted or not.
        {"Field(Amount)", {"ITEM=Field", "ITEMID=#1", "ITEMINPUT=Amount"}},
        {"Field(Product, Caption1)", {"ITEM=Field", "ITEMID=#1", "ITEMINPUT=Product", "ITEMINPUT=Caption1"}},
        // On an item input a text becomes a Text item; two quotation marks stand for one.
        {"Add(\"a \"\"b\"\"\", 2)",
         {"ITEM=Number", "ITEMID=#1", "ITEMINPUT=2", "ITEM=Text", "ITEMID=#2", "ITEMINPUT=a \"b\"", "ITEM=Add",
          "ITEMID=#3", "ITEMINPUT=#2", "ITEMINPUT=#1"}},
        // A quoted number is a text.
        {"Add(\"1\")", {"ITEM=Text", "ITEMID=#1", "ITEMINPUT=1", "ITEM=Add", "ITEMID=#2", "ITEMINPUT=#1"}},
        // An empty first argument adds nothing; an empty later one is an input no item feeds.
        {"Add(Nil, b)", {"ITEM=Text", "ITEMID=#1", "ITEMINPUT=b", "ITEM=Add", "ITEMID=#2", "ITEMINPUT=#1"}},
        {"Add(a, None)",
         {"ITEM=Text", "ITEMID=#1", "ITEMINPUT=a", "ITEM=Add", "ITEMID=#2", "ITEMINPUT=#1", "ITEMINPUT="}},
        // An empty argument after a comma counts, so 5 falls on the fixed parameter after them.
        {"Add(a,,5)",
         {"ITEM=Text", "ITEMID=#1", "ITEMINPUT=a", "ITEM=Add", "ITEMID=#2", "ITEMINPUT=#1",
          "ITEMINPUT=", "ITEMINPUT=5"}},
        {"Add(,5)", {"ITEM=Number", "ITEMID=#1", "ITEMINPUT=5", "ITEM=Add", "ITEMID=#2", "ITEMINPUT=#1"}},
        // Beyond the item inputs a literal is a fixed parameter.
        {"Add(1, 2, 3)",
         {"ITEM=Number", "ITEMID=#1", "ITEMINPUT=2", "ITEM=Number", "ITEMID=#2", "ITEMINPUT=1", "ITEM=Add", "ITEMID=#3",
          "ITEMINPUT=#2", "ITEMINPUT=#1", "ITEMINPUT=3"}},
        {"Add(Field(Amount), 1)",
         {"ITEM=Number", "ITEMID=#1", "ITEMINPUT=1", "ITEM=Field", "ITEMID=#2", "ITEMINPUT=Amount", "ITEM=Add",
          "ITEMID=#3", "ITEMINPUT=#2", "ITEMINPUT=#1"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const TParsed parsed = Parse(c.Text);
        ASSERT_TRUE(parsed.Ok) << c.Text << ": " << parsed.Error;
        EXPECT_EQ(Masked(parsed.Lines), c.Lines) << c.Text;
    }
}

// A text that nests or holds more than a group may is not read on: the error names the bound, and
// nothing is produced.
TEST(VisualTextTest, TextsPastTheBoundsStopTheReading) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "Abs(";
        text += "1";
        for (int i = 0; i < depth; ++i) text += ")";
        return text;
    };
    std::string functions;
    for (int i = 0; i < 10001; ++i) functions += "NewLine()";
    const struct {
        std::string Name;
        std::string Text;
        std::string Bound;  // empty: the text is read
    } cases[] = {
        {"nested at the bound", nested(250), ""},
        {"nested past it", nested(251), "MaxDepth=250"},
        // Unclosed brackets past the bound are not counted to the end first.
        {"opened past it", nested(300).substr(0, 1200), "MaxDepth=250"},
        {"functions past the items of a group", functions, "MaxItems=10000"},
        {"inputs past what the items may take", "Text(" + std::string(200000, ',') + ")", "MaxItems=10000"},
    };
    for (const auto& c : cases) {
        const TParsed parsed = Parse(c.Text);
        EXPECT_EQ(parsed.Ok, c.Bound.empty()) << c.Name << ": " << parsed.Error;
        EXPECT_EQ(parsed.Bound, c.Bound) << c.Name;
        if (c.Bound.empty()) continue;
        EXPECT_EQ(parsed.Error, "Visual too large.") << c.Name;
        EXPECT_TRUE(parsed.Lines.empty()) << c.Name;
    }
}

TEST(VisualTextTest, PrefixAndRowsOfDeeperTrees) {
    const TParsed parsed = Parse("Add(Add(Field(A), 1), 2)", true, true);
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    const std::vector<std::string> lines = Masked(parsed.Lines);
    for (const std::string& line : lines) EXPECT_EQ(line.substr(0, 6), "VISUAL") << line;
    // Depths 0, 1, 2, 2, 1 from the outside in: the deepest functions fill the top row.
    const std::vector<std::string> positions = {"VISUALITEMX=168", "VISUALITEMY=96",    // 2
                                                "VISUALITEMX=168", "VISUALITEMY=24",    // 1
                                                "VISUALITEMX=24",  "VISUALITEMY=24",    // Field
                                                "VISUALITEMX=24",  "VISUALITEMY=96",    // inner Add
                                                "VISUALITEMX=24",  "VISUALITEMY=168"};  // outer Add
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        if (line.rfind("VISUALITEMX", 0) == 0 || line.rfind("VISUALITEMY", 0) == 0) shown.push_back(line);
    EXPECT_EQ(shown, positions);
}

}  // namespace
}  // namespace molvex

// The one-pass split of Set Records' lines, which must give exactly what ParseSplitList gives.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/tables/write/RecordLines.h"

namespace molvex {
namespace {

// The entries of one line of the block as "(part|part)(part|part)".
std::string Entries(const TRecordLines& lines, size_t line) {
    std::string text;
    for (size_t index = lines.First(line); index < lines.First(line) + lines.Count(line); ++index) {
        text += "(";
        bool first = true;
        for (TStringView part : lines.Entry(index)) {
            text += (first ? "" : "|") + StrToUtf8(part);
            first = false;
        }
        text += ")";
    }
    return text;
}

std::string Entries(const TStringArrayArray& entries) {
    std::string text;
    for (const TStringArray& entry : entries) {
        text += "(";
        for (size_t part = 0; part < entry.size(); ++part) text += (part ? "|" : "") + StrToUtf8(entry[part]);
        text += ")";
    }
    return text;
}

TEST(RecordLines, SplitsAsParseSplitList) {
    const struct {
        const char16_t* Text;
        const char* Entries;
    } cases[] = {
        {u"[I].[Region].[North],[V].[Amount].[5]", "(I|Region|North)(V|Amount|5)"},
        // "," and "." inside brackets are the name's; brackets do not nest.
        {u"[I].[Part].[a,b.c],[V].[Note].[x.y,z]", "(I|Part|a,b.c)(V|Note|x.y,z)"},
        {u"[I].[P].[[a,b]].[c]", "(I|P|[a,b]|c)"},
        {u"[I].[P].[a[b,c]d].[e]", "(I|P|a[b,c]d|e)"},
        // A "]" outside brackets is a character; an open bracket runs to the end of the line.
        {u"I.P]x.y", "(I|P]x|y)"},
        {u"[I].[P].[open,still.open", "(I|P|[open,still.open)"},
        // Blanks around parts and inside brackets go, one bracket pair goes.
        {u" [ I ] . [ Region ] . [ North ] ", "(I|Region|North)"},
        {u"I.Region.North", "(I|Region|North)"},
        {u"\t[I]\t.[R].[N]\r", "(I|R|N)"},
        // Entries of nothing but blanks, "." and brackets are skipped, wherever they stand.
        {u"", ""},
        {u",", ""},
        {u" , [I].[R].[N] ,, . ,[ ].[ ],", "(I|R|N)"},
        {u"[I].[R].[N],[].[],[V].[A].[1]", "(I|R|N)(V|A|1)"},
        // Anything else makes an entry, however few its parts.
        {u"\t", "()"},
        {u"[,]", "(,)"},
        {u"x", "(x)"},
        {u"[I].[R]", "(I|R)"},
        {u"a.b.c.d,e", "(a|b|c|d)(e)"},
        {u"[I]..[N]", "(I||N)"},
        {u"[I].[R].[],x", "(I|R|)(x)"},
    };
    // All lines in one block, so that each must keep to its own entries.
    TRecordLines lines;
    for (const auto& c : cases) lines.Add(c.Text);
    ASSERT_EQ(lines.Lines(), std::size(cases));
    for (size_t line = 0; line < std::size(cases); ++line) {
        const char16_t* text = cases[line].Text;
        TStringArrayArray reference;
        ParseSplitList(text, reference);
        EXPECT_EQ(Entries(lines, line), Entries(reference)) << StrToUtf8(text);
        EXPECT_EQ(Entries(lines, line), cases[line].Entries) << StrToUtf8(text);
    }
    // A cleared block starts again from its first line.
    lines.Clear();
    lines.Add(u"[V].[B].[2]");
    ASSERT_EQ(lines.Lines(), 1u);
    EXPECT_EQ(Entries(lines, 0), "(V|B|2)");
}

}  // namespace
}  // namespace molvex

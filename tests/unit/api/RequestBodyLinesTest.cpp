#include <gtest/gtest.h>

#include <string>

#include "api/registry/RequestBodyLines.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

TStringList Split(std::string_view body) {
    const TRequestBodyLines lines(body);
    TStringList texts;
    for (size_t i = 0; i < lines.Count(); ++i) texts.push_back(lines[i]);
    return texts;
}

// The count on the raw bytes, the first line and the split agree on every line break.
TEST(RequestBodyLines, SplitsAtEveryLineBreakAndSkipsTheByteOrderMark) {
    const struct {
        std::string_view Body;
        TStringList Lines;
    } cases[] = {
        {"\xEF\xBB\xBFTest\r\nDo=2\nA=1\rB=2", {u"Test", u"Do=2", u"A=1", u"B=2"}},
        {"a\r\n", {u"a"}},
        {"a\n\r", {u"a", u""}},
        {"\r\n\r\n", {u"", u""}},
        {"\n", {u""}},
        {"\r\r\n", {u"", u""}},
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {"x=\xC3\xA4\xFF\nend", {u"x=\u00E4\uFFFD", u"end"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.Body), c.Lines) << c.Body;
        EXPECT_EQ(TRequestBodyLines::CountLines(c.Body), c.Lines.size()) << c.Body;
        EXPECT_EQ(Utf8ToStr(TRequestBodyLines::FirstLine(c.Body)), c.Lines.empty() ? TString() : c.Lines[0]) << c.Body;
    }
    const std::string body = "A=1\r\nB=2";
    const TRequestBodyLines lines(body);
    EXPECT_EQ(lines.Bytes(1), "B=2");
    EXPECT_EQ(lines.Bytes(1).data(), body.data() + 5) << "a line is a view of the body, not a copy";
}

}  // namespace
}  // namespace molvex

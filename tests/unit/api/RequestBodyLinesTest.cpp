#include <gtest/gtest.h>

#include <string>

#include "api/registry/RequestBodyLines.h"
#include "api/registry/UtilRequestLines.h"
#include "foundation/UtilString.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

TStringList Split(std::string_view body) {
    const TRequestBodyLines lines(body);
    TStringList texts;
    for (size_t i = 0; i < lines.Count(); ++i) texts.push_back(lines[i]);
    return texts;
}

// The first line and the split agree on every line break.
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
        EXPECT_EQ(Utf8ToStr(TRequestBodyLines::FirstLine(c.Body)), c.Lines.empty() ? TString() : c.Lines[0]) << c.Body;
    }
    const std::string body = "A=1\r\nB=2";
    const TRequestBodyLines lines(body);
    EXPECT_EQ(lines.Bytes(1), "B=2");
    EXPECT_EQ(lines.Bytes(1).data(), body.data() + 5) << "a line is a view of the body, not a copy";
}

// A body of many lines (made into texts a part at a time, ASCII lines by a shortcut) gives the
// command the same lines, in their order, as each line read alone: text of any bytes, every line
// break, comments and blank lines dropped, the last line without a break.
TEST(RequestBodyLines, LargeBodiesGiveTheCommandEveryLineInOrder) {
    constexpr int kLines = 10001;
    std::string body = "\xEF\xBB\xBF";
    TStringList expected{u"Test"};
    for (int line = 0; line < kLines; ++line) {
        const std::string number = std::to_string(line);
        std::string text;
        switch (line % 6) {
            case 0:
                text = "Record=[I].[Part].[Part#" + number + "],[V].[Amount].[" + number + "]";
                break;
            case 1:
                text = "Note=\xC3\xA4\xE2\x82\xAC" + number;
                break;
            case 2:
                text = "  # comment " + number;
                break;
            case 3:
                text = "";
                break;
            case 4:
                text = "Bad=\xFF\xC3" + number + "\xF0\x9F\x98\x80";
                break;
            case 5:
                text = std::string(line % 200, 'x') + "=" + number;
                break;
        }
        body += text;
        if (line + 1 < kLines) body += line % 3 == 0 ? "\n" : line % 3 == 1 ? "\r\n" : "\r";
        if (!IsCommentLine(Utf8ToStr(text))) expected.push_back(Utf8ToStr(text));
    }
    test::TTestDataCommand command;
    ASSERT_TRUE(AddTextBodyLines(command, body, 0, kLines));
    ASSERT_EQ(command.Input().Count(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        ASSERT_EQ(command.Input()[index], expected[index]) << "line " << index;
    EXPECT_EQ(command.Input()[2], u"Note=\u00E4\u20AC1");
    EXPECT_EQ(command.Input()[3], u"Bad=\uFFFD\uFFFD4\U0001F600");
}

}  // namespace
}  // namespace molvex

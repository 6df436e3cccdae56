#include <gtest/gtest.h>

#include <vector>

#include "foundation/UtilSecret.h"

namespace molvex {
namespace {

TEST(UtilSecret, MasksSecretLinesOnly) {
    const struct {
        const char16_t* Line;
        const char16_t* Masked;
    } cases[] = {
        {u"Password = secret", u"// *** Password replaced in log ***"},
        {u"PASSWORD=secret", u"// *** Password replaced in log ***"},
        {u"pass=x", u"// *** Pass replaced in log ***"},
        {u"New=x", u"// *** New replaced in log ***"},
        {u"old = x", u"// *** Old replaced in log ***"},
        {u"UID=ABC", u"// *** Uid replaced in log ***"},
        {u"  \"Uid\" : \"x\",", u"*** Uid replaced in log ***"},
        {u"{\"Dimension\":\"d\",\"password\":\"p\"}", u"*** Password replaced in log ***"},
        {u"AdminPassword=x", u"// *** AdminPassword replaced in log ***"},
        {u"AdminPass=x", u"// *** AdminPass replaced in log ***"},
        {u"KeyPassword = x", u"// *** KeyPassword replaced in log ***"},
        {u"\"AdminPassword\": \"x\"", u"*** AdminPassword replaced in log ***"},
        // Not secrets.
        {u"Passwords=x", u"Passwords=x"},
        {u"Newer=x", u"Newer=x"},
        {u"Dimension=Password", u"Dimension=Password"},
        {u"\"Comment\": \"Password=\"", u"\"Comment\": \"Password=\""},
        {u"ShowUsers", u"ShowUsers"},
    };
    THttpCommandStrings lines;
    for (const auto& c : cases) lines.Add(c.Line);
    CommandMaskSecrets(lines);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(lines[i], cases[i].Masked) << i;
    EXPECT_TRUE(IsSecretLine(u"Pass word=x"));
    EXPECT_FALSE(IsSecretLine(u"Passwords=x"));
}

// A long NAME=value line is masked for a JSON key wherever its quotes stand, and its key is read
// with the blanks in it left out.
TEST(UtilSecret, MasksJsonKeysAnywhereInLongLines) {
    THttpCommandStrings lines;
    std::vector<TString> expected;
    for (size_t pad = 0; pad < 9; ++pad) {
        const TString head = u"Record=[I].[Region].[North],[V].[Note].[" + TString(pad, u'x');
        lines.Add(head + u"\"Pass\" :1]");
        expected.push_back(u"*** Pass replaced in log ***");
        lines.Add(head + u"Pass :1]");
        expected.push_back(head + u"Pass :1]");
        // A quote in the last units only, past every whole group of four.
        lines.Add(head + u"\"");
        expected.push_back(head + u"\"");
    }
    lines.Add(u"Pass word = x");
    expected.push_back(u"// *** Password replaced in log ***");
    CommandMaskSecrets(lines);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

// The lines of a large request are masked in parts on several threads: a secret line is masked in
// every part, and nothing else changes.
TEST(UtilSecret, MasksEveryPartOfALargeRequest) {
    const struct {
        const char16_t* Line;
        const char16_t* Masked;
    } cases[] = {
        {u"Record=[I].[Region].[North],[V].[Sales].[1]", u"Record=[I].[Region].[North],[V].[Sales].[1]"},
        {u"Password = secret", u"// *** Password replaced in log ***"},
        {u"Uid=ABC", u"// *** Uid replaced in log ***"},
        {u"{\"Dimension\":\"d\",\"New\":\"p\"}", u"*** New replaced in log ***"},
        {u"Dimension=Password", u"Dimension=Password"},
    };
    constexpr size_t kLines = 3 * 2048 + 7;
    THttpCommandStrings lines;
    for (size_t i = 0; i < kLines; ++i) lines.Add(cases[i % std::size(cases)].Line);
    CommandMaskSecrets(lines);
    ASSERT_EQ(lines.Count(), kLines);
    for (size_t i = 0; i < kLines; ++i) ASSERT_EQ(lines[i], cases[i % std::size(cases)].Masked) << i;
}

}  // namespace
}  // namespace molvex

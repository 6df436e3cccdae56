#include <gtest/gtest.h>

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

}  // namespace
}  // namespace molvex

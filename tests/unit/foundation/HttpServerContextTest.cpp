/*
 * Checks how a request path becomes segments: it is split at the slashes first and decoded
 * afterwards, so "/api/a%2Fb" gives two segments, "api" and "a/b".
 */
#include <gtest/gtest.h>

#include "support/FakeContext.h"

namespace molvex {
namespace {

TEST(HttpServerContext, PathSegmentsAreDecodedAndEmptyOnesSkipped) {
    // Broken escapes such as "%zz" stay as text, and a byte that is not UTF-8 becomes U+FFFD.
    const struct {
        std::string Path;
        TStringList Segments;
    } cases[] = {
        {"/", {}},
        {"", {}},
        {"/api/Show%20Dimensions", {u"api", u"Show Dimensions"}},
        {"//api//Test/", {u"api", u"Test"}},
        {"/api/Sh%C3%B6w", {u"api", u"Sh\u00F6w"}},
        {"/api/a%2Fb", {u"api", u"a/b"}},
        {"/api/100%/%zz/%4", {u"api", u"100%", u"%zz", u"%4"}},
        {"/api/%FF", {u"api", u"\uFFFD"}},
    };
    for (const auto& c : cases) {
        test::TFakeContext context;
        context.Path = c.Path;
        EXPECT_EQ(context.PathSegments(), c.Segments) << c.Path;
    }
}

}  // namespace
}  // namespace molvex

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/UtilHttp.h"
#include "support/FakeContext.h"

namespace molvex {
namespace {

using M = THttpMethod;

TEST(HttpMethodsToText, ListsNamesInTheirFixedOrder) {
    const struct {
        THttpMethods Methods;
        TString Text;
    } cases[] = {
        {{}, u""},
        {{M::Post}, u"POST"},
        {{M::Head, M::Get}, u"GET, HEAD"},
        {{M::Put, M::Head, M::Get}, u"GET, HEAD, PUT"},
        {{M::Other, M::Get, M::Post, M::Put, M::Delete, M::Head, M::Patch, M::Options},
         u"DELETE, GET, HEAD, OPTIONS, OTHER, PATCH, POST, PUT"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpMethodsToText(c.Methods), c.Text);
    EXPECT_EQ(HttpMethodToText(M::Options), u"OPTIONS");
}

TEST(TextToHttpMethod, NamesOutsideTheListAreOther) {
    for (M method : {M::Get, M::Post, M::Put, M::Delete, M::Head, M::Patch, M::Options})
        EXPECT_EQ(TextToHttpMethod(HttpMethodToText(method)), method);
    for (TStringView text : {u"OTHER", u"BREW", u"", u"get", u"GET "}) EXPECT_EQ(TextToHttpMethod(text), M::Other);
}

TEST(SendTextResponse, SendsUtf8AndReportsFailures) {
    test::TFakeContext context;
    EXPECT_TRUE(SendTextResponse(context, "text/plain; charset=utf-8", u"Gr\u00FC\u00DFe \U0001F600"));
    EXPECT_EQ(context.Body,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x98\x80")
        << "UTF-8 without a byte-order mark";
    EXPECT_EQ(context.ContentType, "text/plain; charset=utf-8");

    test::TFakeContext failing;
    failing.FailSend = true;
    EXPECT_FALSE(SendTextResponse(failing, "text/plain; charset=utf-8", u"x"));

    // A writer that throws is a failed send, not an escaped error.
    struct TThrowingContext : test::TFakeContext {
        bool SendResponse(std::string_view, std::string_view) override { throw std::runtime_error("gone"); }
    } throwing;
    EXPECT_FALSE(SendTextResponse(throwing, "text/plain; charset=utf-8", u"x"));
}

}  // namespace
}  // namespace molvex

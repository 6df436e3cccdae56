#include <gtest/gtest.h>

#include "server/UtilHttp.h"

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

}  // namespace
}  // namespace molvex

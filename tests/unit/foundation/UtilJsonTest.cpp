/*
 * Checks the helpers that write JSON text: quoting strings and values, naming types, turning
 * parameter defaults into literals, and placing commas in a list of output lines. The inputs are
 * UTF-16 or typed values, the results byte strings ready for output.
 */
#include <gtest/gtest.h>

#include "foundation/UtilJson.h"

namespace molvex {
namespace {

TEST(UtilJson, StringEscapes) {
    EXPECT_EQ(JsonString(u"a\"b\\c/d"), "\"a\\\"b\\\\c/d\"");
    EXPECT_EQ(JsonString(u"\b\t\n\f\r\x01\x1F"), "\"\\b\\t\\n\\f\\r\\u0001\\u001F\"");
    EXPECT_EQ(JsonString(u"caf\u00E9 \x7F"), "\"caf\\u00E9 \x7F\"");  // 127 is not above 127
    // Outside the basic plane a character is two UTF-16 units, and each is escaped by itself.
    EXPECT_EQ(JsonString(u"\U0001F600"), "\"\\uD83D\\uDE00\"");
    EXPECT_EQ(JsonString(u""), "\"\"");
}

TEST(UtilJson, LiteralsAndTypes) {
    EXPECT_EQ(JsonVariant(TJsonVariant{}), "null");
    EXPECT_EQ(JsonVariant(int64_t(-3)), "-3");
    EXPECT_EQ(JsonVariant(0.5), "0.5");
    EXPECT_EQ(JsonVariant(TString(u"x")), "\"x\"");
    EXPECT_EQ(JsonVariant(true), "true");
    // The type names come with their quotes, and 64-bit integers are called "number", not
    // "integer".
    EXPECT_EQ(JsonParameterType(THttpCommandParameterKind::pkInt64), "\"number\"");
    EXPECT_EQ(JsonParameterType(THttpCommandParameterKind::pkInteger), "\"integer\"");
    EXPECT_EQ(JsonParameterType(THttpCommandParameterKind::pkText), "\"string\"");
    EXPECT_EQ(JsonFieldType(TFieldKind::fkInt64), "\"number\"");
    EXPECT_EQ(JsonFieldType(TFieldKind::fkNone), "\"\"");

    const struct {
        THttpCommandParameterKind Kind;
        const char16_t* Text;
        bool Ok;
        const char* Json;
    } defaults[] = {
        {THttpCommandParameterKind::pkBoolean, u" true ", true, "true"},
        {THttpCommandParameterKind::pkBoolean, u"FALSE", true, "false"},
        {THttpCommandParameterKind::pkBoolean, u"yes", false, ""},
        {THttpCommandParameterKind::pkInteger, u" 500000 ", true, "500000"},
        {THttpCommandParameterKind::pkString, u" All ", true, "\"All\""},
        {THttpCommandParameterKind::pkText, u"x", false, ""},
        {THttpCommandParameterKind::pkString, u"  ", false, ""},
    };
    for (const auto& d : defaults) {
        // The old text shows that success replaces the content rather than appending to it. After
        // a refusal the content is not checked.
        std::string json = "stale";
        EXPECT_EQ(JsonParameterDefault(d.Kind, d.Text, json), d.Ok);
        if (d.Ok) {
            EXPECT_EQ(json, d.Json);
        }
    }
}

TEST(UtilJson, CommaHandling) {
    std::vector<std::string> lines;
    JsonAddComma(lines);
    EXPECT_TRUE(lines.empty());
    lines = {"[", "x"};
    JsonAddComma(lines);
    // A second call adds nothing, so the line ends in one comma.
    JsonAddComma(lines);
    EXPECT_EQ(lines.back(), "x,");
    JsonRemoveComma(lines);
    EXPECT_EQ(lines.back(), "x");
    // A comma after an opening bracket would be invalid JSON, so such a line, like an empty one,
    // stays unchanged.
    for (const char* end : {"{", "[", ""}) {
        lines = {end};
        JsonAddComma(lines);
        EXPECT_EQ(lines.back(), end);
    }
}

}  // namespace
}  // namespace molvex

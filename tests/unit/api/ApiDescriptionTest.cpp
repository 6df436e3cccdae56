/*
 * Tests the text of the OpenAPI and OpenRPC documents, first on four invented declarations and
 * then on the program's registered commands. The fixture fills Source with command infos, a
 * factory and a visual catalogue; BuildOpenApi and BuildOpenRpc read it, and the tests look for
 * exact fragments in the result with Holds. Where CheckJsonShape is used it runs before the
 * fragments are compared, so a broken structure is reported first. The remaining tests use a fake
 * context to check the Accept header, the endpoint address and the parts of the shared bodies that
 * are served.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "api/description/ApiSpecification.h"
#include "api/description/RpcSpecification.h"
#include "api/description/UtilSpecification.h"
#include "api/registry/DataUnknown.h"
#include "api/registry/DeclaredCommand.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"

namespace molvex {
namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;
using FK = TFieldKind;
using FP = THttpCommandFieldProperty;
using CP = THttpCommandProperty;
using CN = THttpCommandNeeded;

// The parameters hold the addresses of these lists, so the lists live at namespace scope and
// outlast every fixture. Both spellings here mean true, and the expected enumeration has a single
// true for them.
const TStringList kTrueYes = {u"True", u"Yes"};
const TStringList kLetters = {u"a", u"b"};
// Neither value becomes a Boolean literal: parameter Other is expected with an empty enumeration,
// and its default of 1 is left out too.
const TStringList kNoLiteral = {u"1", u"x"};

// A few commands whose declarations reach every branch of the writers.
class SpecificationFixture : public ::testing::Test {
protected:
    SpecificationFixture() {
        // The parameters each aim at a rule of their own. Count has blanks around its default,
        // which must come out as the number 500000; Note is a text whose default is dropped; List
        // lacks ppUnique and so becomes an array; Gone and UID must vanish; Late is needed but
        // declared last, which shows that needed parameters are moved to the front.
        Mixed = {
            .Name = u"Probe Mixed",
            .Group = u"Dimension/Tree/Subtree",
            .Id = u"00000000-0000-0000-0000-000000000001",
            .Kind = THttpCommandKind::ckWrite,
            .Needed = {CN::cnSysTechOrAdmin},
            .Properties = {CP::cpDeprecated},
            .Description = u"Mixes \"all\" kinds.",
            .VersionInfo = u"Added v5.1.0",
            .Parameters =
                {{u"Flag", PK::pkBoolean, {PP::ppUnique}, u"TRUE", &kTrueYes, u"A flag."},
                 {u"Count", PK::pkInteger, {PP::ppUnique}, u" 500000 ", nullptr, u"A count."},
                 {u"Mode", PK::pkString, {PP::ppUnique, PP::ppDeprecated}, u"Sum", nullptr, u"M.", u"Added v5.1.2"},
                 {u"Note", PK::pkText, {PP::ppUnique}, u"x", nullptr, u"A note."},
                 {u"Other", PK::pkBoolean, {PP::ppUnique}, u"1", &kNoLiteral, u"Other."},
                 {u"List", PK::pkString, {}, u"a", &kLetters, u"A list."},
                 {u"Gone", PK::pkString, {PP::ppUnique, PP::ppObsolete}, nullptr, nullptr, u"G."},
                 {u"UID", PK::pkString, {PP::ppUnique}, nullptr, nullptr, u"Session."},
                 {u"Late", PK::pkDouble, {PP::ppUnique, PP::ppNeeded}, nullptr, nullptr, u"Late."}},
            .Fields = {{u"Name", FK::fkString, {}, u"The name."},
                       {u"Old", FK::fkInteger, {FP::fpObsolete}, u"Old."},
                       {u"Value", FK::fkDouble, {FP::fpDeprecated}, u"A value.", u"Added v5.1.2"}}};
        // It has no parameters but does not set cpNoParameters, so a request body is still
        // expected, unlike for Plain. Needing only cnUid must not produce a list of user kinds.
        UidOnly = {.Name = u"Probe Uid Only",
                   .Group = u"System",
                   .Id = u"00000000-0000-0000-0000-000000000002",
                   .Kind = THttpCommandKind::ckRead,
                   .Needed = {CN::cnUid},
                   .Properties = {CP::cpNoFields},
                   .Description = u"Needs a session."};
        // It sets cpDynamicFields and cpNoFields together, and the tests expect the generic record
        // type, so the dynamic fields decide. The user kinds are expected in alphabetical order
        // with Admin added, though only Designer and Sys are declared.
        Dynamic = {.Name = u"Probe Dynamic",
                   .Group = u"Table",
                   .Id = u"00000000-0000-0000-0000-000000000003",
                   .Kind = THttpCommandKind::ckRead,
                   .Needed = {CN::cnDesigner, CN::cnSys},
                   .Properties = {CP::cpDynamicFields, CP::cpNoFields, CP::cpVisualQueryParameters,
                                  CP::cpVisualDatabaseParameters},
                   .Description = u"Dynamic.",
                   .Parameters = {{u"Table", PK::pkString, {PP::ppUnique}, nullptr, nullptr, u"T."},
                                  {u"Visual", PK::pkString, {PP::ppVisual}, nullptr, nullptr, u"V."}}};
        // With cpNoParameters the OpenAPI text must not mention ProbePlainParams at all. An empty
        // Needed leaves out the user kinds.
        Plain = {.Name = u"Probe Plain",
                 .Group = u"System",
                 .Id = u"00000000-0000-0000-0000-000000000004",
                 .Kind = THttpCommandKind::ckSystem,
                 .Properties = {CP::cpNoParameters},
                 .Description = u"Plain.",
                 .Fields = {{u"Text", FK::fkString, {}, u"T."}}};
        // The map is keyed by Name and stores pointers to the members, so this loop has to come
        // after the four assignments.
        for (const TCommandDeclaration* declaration : {&Mixed, &UidOnly, &Dynamic, &Plain})
            Declarations[declaration->Name] = declaration;

        // The names are sorted here while Functions lists If Then Else first, so a test can tell
        // which of the two orders a part of the document follows.
        Visuals.SortedNames = {u"Abs", u"If Then Else"};
        Visuals.Functions = {
            {u"IfThenElse", u"If Then Else", u"Chooses.", u"Logic", u"", {u"All"}, {u"Condition.", u"Then.", u"Else."}},
            {u"Abs", u"Abs", u"Absolute.", u"Math", u"Added v5.1.2", {}, {}}};

        // "Missing" makes the unknown-command answer: left out without a trace.
        Source.Commands = {{u"Probe Mixed", u"Dimension/Tree/Subtree"},
                           {u"Missing", u"System"},
                           {u"Probe Uid Only", u"System"},
                           {u"Probe Dynamic", u"Table"},
                           {u"Probe Plain", u"System"}};
        // The factory makes a new command on each call and captures this, so Source can be used
        // only while the fixture lives.
        Source.CreateCommand = [this](const TDataCommandInfo& info) -> std::unique_ptr<TDataCommand> {
            auto it = Declarations.find(info.Name);
            if (it == Declarations.end()) return std::make_unique<TDataUnknown>(nullptr);
            return std::make_unique<TDeclaredCommand>(nullptr, *it->second);
        };
        Source.Visuals = &Visuals;
    }

    TCommandDeclaration Mixed, UidOnly, Dynamic, Plain;
    std::map<TString, const TCommandDeclaration*> Declarations;
    TVisualCatalogue Visuals;
    TSpecificationSource Source;
};

::testing::AssertionResult Holds(const std::string& text, const std::string& part) {
    // Looks for the part as a literal run of characters, so the order of keys, the blanks and the
    // escapes all have to match.
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    // On a miss, the first 24 characters of the part are searched alone to find the place where
    // the text begins to differ. The message then shows the part's length plus 40 characters from
    // there. A part of 24 characters or fewer can only give (nothing), as it was already missing
    // whole.
    const size_t near = text.find(part.substr(0, 24));
    return ::testing::AssertionFailure() << "missing: " << part << "\nnear: "
                                         << (near == std::string::npos ? std::string("(nothing)")
                                                                       : text.substr(near, part.size() + 40));
}

// Walks the text as JSON tokens: brackets must pair up, and outside string values the compact
// text holds no white space at all.
void CheckJsonShape(const std::string& text, bool compact) {
    // Serves as a stack of the brackets still open, innermost last.
    std::string open;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quotation mark from ending
            // the string. The cast below matters for UTF-8 bytes above 0x7F, which are negative
            // where char is signed and would fail the comparison with 0x20.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            else
                ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "raw control character at " << i;
            // Brackets, commas and blanks inside a string are content and must not reach the
            // checks below.
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            open.push_back(c);
        } else if (c == '}' || c == ']') {
            // Has to come before back(), which is undefined on an empty string.
            ASSERT_FALSE(open.empty()) << "closing bracket without opening at " << i;
            ASSERT_EQ(open.back(), c == '}' ? '{' : '[') << "at " << i;
            open.pop_back();
            // An empty stack means that the root has just closed, so this must be the last
            // character: {} passes, while {}{} fails at index 1.
            ASSERT_TRUE(!open.empty() || i + 1 == text.size()) << "text after the root at " << i;
        } else if (c == ',') {
            // A trailing comma before a closing bracket.
            size_t next = i + 1;
            while (next < text.size() && (text[next] == ' ' || text[next] == '\r' || text[next] == '\n')) ++next;
            // A comma with nothing but blanks after it fails as well. In compact text the skipped
            // blanks are still refused, because the loop itself moves on by only one character.
            ASSERT_TRUE(next < text.size() && text[next] != '}' && text[next] != ']') << "trailing comma at " << i;
        } else if (compact) {
            // Digits, colons and words such as true arrive here too; white space alone is refused.
            ASSERT_FALSE(c == ' ' || c == '\r' || c == '\n' || c == '\t') << "white space at " << i;
        }
    }
    // These catch a text that ends inside a string or before its brackets are closed, which no
    // check within the loop can see.
    EXPECT_FALSE(inString);
    EXPECT_TRUE(open.empty());
}

TEST_F(SpecificationFixture, OpenApiOperationsAndRequestBodies) {
    const std::string text = BuildOpenApi(false, Source);
    // A fatal assertion leaves only CheckJsonShape itself. The wrapper turns it into the end of
    // this test, so that no fragments are compared in a broken text.
    ASSERT_NO_FATAL_FAILURE(CheckJsonShape(text, true));
    EXPECT_EQ(text.find("Missing"), std::string::npos);

    // Deprecated first; the version note, kind and user kinds between tags and the request body.
    EXPECT_TRUE(Holds(text,
                      "\"/probeMixed\":{\"post\":{\"deprecated\":true,\"description\":\"Mixes \\\"all\\\" kinds.\","
                      "\"operationId\":\"probeMixed\",\"tags\":[\"Dimension/Tree/Subtree\"],"
                      "\"x-version-info\":\"Added v5.1.0\",\"x-command-kind\":\"Write\","
                      "\"x-needed-user-kind\":[\"Admin\",\"Sys\",\"SysTech\"],"
                      "\"requestBody\":{\"$ref\":\"#/components/requestBodies/ProbeMixedParams\"},"
                      "\"x-record-type\":{\"$ref\":\"#/components/schemas/ProbeMixedRecord\"},\"responses\":"));
    // Needed first; Uid, obsolete and visual parameters left out; literals by kind; a list is an
    // array without default or enumeration; an enumeration without literals stays empty.
    EXPECT_TRUE(
        Holds(text,
              "\"ProbeMixedParams\":{\"content\":{\"application/json\":{\"schema\":{"
              "\"description\":\"Input params for api command ProbeMixed\",\"type\":\"object\",\"required\":[\"Late\"],"
              "\"properties\":{"
              "\"Late\":{\"type\":\"number\",\"description\":\"Late.\"},"
              "\"Flag\":{\"type\":\"boolean\",\"default\":true,\"enum\":[true],\"description\":\"A flag.\"},"
              "\"Count\":{\"type\":\"integer\",\"default\":500000,\"description\":\"A count.\"},"
              "\"Mode\":{\"type\":\"string\",\"default\":\"Sum\",\"deprecated\":true,\"description\":\"M.\","
              "\"x-version-info\":\"Added v5.1.2\"},"
              "\"Note\":{\"type\":\"string\",\"description\":\"A note.\"},"
              "\"Other\":{\"type\":\"boolean\",\"enum\":[],\"description\":\"Other.\"},"
              "\"List\":{\"type\":\"array\",\"items\":{\"type\":\"string\"},\"description\":\"A list.\"}}}}}}"));
    // Only the session parameter: a schema of description and type alone.
    EXPECT_TRUE(Holds(text,
                      "\"ProbeUidOnlyParams\":{\"content\":{\"application/json\":{\"schema\":{"
                      "\"description\":\"Input params for api command ProbeUidOnly\",\"type\":\"object\"}}}}"));
    // The request body follows the command kind directly, which proves that no list of user kinds
    // was written between them.
    EXPECT_TRUE(Holds(text,
                      "\"x-command-kind\":\"Read\",\"requestBody\":{\"$ref\":\"#/components/requestBodies/"
                      "ProbeUidOnlyParams\"},\"responses\":"));
    // The query's visual script, never required; a visual parameter is not described itself.
    EXPECT_TRUE(Holds(text, "\"x-needed-user-kind\":[\"Admin\",\"Designer\",\"Sys\"],"));
    // The three closing braces end items, VisualScriptQuery and properties. Nothing may therefore
    // follow the query's script, although the declaration also sets cpVisualDatabaseParameters.
    EXPECT_TRUE(Holds(text,
                      "\"properties\":{\"Table\":{\"type\":\"string\",\"description\":\"T.\"},"
                      "\"VisualScriptQuery\":{\"description\":\"Defines the visual script\",\"type\":\"array\","
                      "\"items\":{\"$ref\":\"#/components/schemas/VisualScriptGroupParam\"}}}"));
    // The quotation mark right after Visual keeps VisualScriptQuery from matching.
    EXPECT_EQ(text.find("\"Visual\":{"), std::string::npos);
    EXPECT_TRUE(Holds(text, "\"x-record-type\":{\"$ref\":\"#/components/schemas/GenericRecord\"}"));
    // No parameters: no request body.
    EXPECT_TRUE(Holds(text,
                      "\"operationId\":\"probePlain\",\"tags\":[\"System\"],\"x-command-kind\":\"System\","
                      "\"x-record-type\":{\"$ref\":\"#/components/schemas/ProbePlainRecord\"},\"responses\":"));
    EXPECT_EQ(text.find("ProbePlainParams"), std::string::npos);
}

TEST_F(SpecificationFixture, RecordSchemasInBothDocuments) {
    // Both texts are built before the first pass and live until the loop ends, so the reference
    // stays valid. The same fragments are expected in each, since the record schemas do not differ
    // between the two formats.
    for (const std::string& text : {BuildOpenApi(false, Source), BuildOpenRpc(false, Source)}) {
        // An obsolete field is required but not described; the schema has no type of its own.
        EXPECT_TRUE(Holds(text,
                          "\"ProbeMixedRecord\":{\"required\":[\"Name\",\"Old\",\"Value\"],\"properties\":{"
                          "\"Name\":{\"description\":\"The name.\",\"type\":\"string\"},"
                          "\"Value\":{\"deprecated\":true,\"description\":\"A value.\","
                          "\"x-version-info\":\"Added v5.1.2\",\"type\":\"number\"}}}"));
        EXPECT_TRUE(Holds(text, "\"ProbePlainRecord\":{"));
        // No fields, or fields of no fixed shape: no record schema, and no record type for no fields.
        EXPECT_EQ(text.find("ProbeUidOnlyRecord"), std::string::npos);
        EXPECT_EQ(text.find("ProbeDynamicRecord"), std::string::npos);
        // The visual functions: names sorted for the enumeration, documented in catalogue order.
        EXPECT_TRUE(Holds(text, "\"enum\":[\"Abs\",\"If Then Else\"]"));
        // If Then Else comes first, as in Functions. Abs has no targets and no inputs, and those
        // keys are left out instead of being written as empty arrays; the empty version note of If
        // Then Else disappears in the same way.
        EXPECT_TRUE(Holds(text,
                          "\"items\":{\"IfThenElse\":{\"caption\":\"If Then Else\",\"description\":"
                          "\"Chooses.\",\"group\":\"Logic\",\"targets\":[\"All\"],\"inputs\":"
                          "[\"Condition.\",\"Then.\",\"Else.\"]},\"Abs\":{\"caption\":\"Abs\",\"description\":"
                          "\"Absolute.\",\"group\":\"Math\",\"x-version-info\":\"Added v5.1.2\"}}"));
    }
}

TEST_F(SpecificationFixture, OpenRpcMethods) {
    const std::string text = BuildOpenRpc(false, Source);
    ASSERT_NO_FATAL_FAILURE(CheckJsonShape(text, true));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this header.
    EXPECT_EQ(text.rfind("{\"openrpc\":\"1.3.2\",\"info\":{\"title\":\"Molvex Rpc\",\"version\":\"5.1.2\"},"
                         "\"servers\":[{\"name\":\"Molvex Server version 5.1.2\",\"url\":"
                         "\"F656E330-0C73-49C0-84C7-E1BFA148A3AB\"}],\"methods\":[",
                         0),
              0u);
    EXPECT_EQ(text.find("Missing"), std::string::npos);
    // The group Dimension/Tree/Subtree loses its slashes in the tag reference. Late leads the
    // parameters here as well, and the schema of Flag holds the type alone, without the default
    // and enumeration that the OpenAPI text gives it.
    EXPECT_TRUE(
        Holds(text,
              "{\"name\":\"ProbeMixed\",\"deprecated\":true,\"description\":\"Mixes \\\"all\\\" kinds.\","
              "\"tags\":[{\"$ref\":\"#/components/tags/DimensionTreeSubtree\"}],\"x-version-info\":\"Added v5.1.0\","
              "\"x-command-kind\":\"Write\",\"x-needed-user-kind\":[\"Admin\",\"Sys\",\"SysTech\"],"
              "\"paramStructure\":\"by-name\",\"params\":["
              "{\"name\":\"Late\",\"description\":\"Late.\",\"required\":true,\"schema\":{\"type\":\"number\"}},"
              "{\"name\":\"Flag\",\"description\":\"A flag.\",\"required\":false,\"schema\":{\"type\":\"boolean\"}},"));
    // The default Sum is not written in this format, while the deprecation and the version note
    // are.
    EXPECT_TRUE(Holds(text,
                      "{\"name\":\"Mode\",\"deprecated\":true,\"description\":\"M.\",\"x-version-info\":"
                      "\"Added v5.1.2\",\"required\":false,\"schema\":{\"type\":\"string\"}},"));
    // The array closes right after List, although Gone, UID and Late are declared behind it: the
    // first two are left out, and Late has moved to the front.
    EXPECT_TRUE(Holds(text,
                      "{\"name\":\"List\",\"description\":\"A list.\",\"required\":false,\"schema\":{"
                      "\"type\":\"array\",\"items\":{\"type\":\"string\"}}}],"
                      "\"x-record-type\":{\"$ref\":\"#/components/schemas/ProbeMixedRecord\"},"
                      "\"result\":{\"name\":\"ProbeMixedResult\","));
    // No fields: a result all the same, but no record type.
    EXPECT_TRUE(Holds(text,
                      "\"params\":[],\"result\":{\"name\":\"ProbeUidOnlyResult\",\"schema\":{\"$ref\":"
                      "\"#/components/schemas/RecordsResult\"}}}"));
    // The script parameter is described in other words than in the OpenAPI text, so the two
    // fragments cannot be shared.
    EXPECT_TRUE(Holds(text,
                      "\"params\":[{\"name\":\"Table\",\"description\":\"T.\",\"required\":false,\"schema\":"
                      "{\"type\":\"string\"}},{\"name\":\"VisualScriptQuery\",\"description\":"
                      "\"Visual script parameters\",\"required\":false,\"schema\":{\"type\":\"array\","
                      "\"items\":{\"$ref\":\"#/components/schemas/VisualScriptGroupParam\"}}}],"));
    EXPECT_TRUE(Holds(text,
                      "\"Field\":{\"required\":[\"name\",\"type\"],\"properties\":{\"name\":{\"type\":"
                      "\"string\"},\"type\":{\"type\":\"string\"}}},\"GenericRecord\":"));
    // The key drops the slash and the blank, while name keeps the group as written. No command of
    // the fixture belongs to this group, so the tag does not come from Source.Commands.
    EXPECT_TRUE(Holds(text, "\"CommandCommandGroup\":{\"name\":\"Command/Command Group\","));
    EXPECT_EQ(text.find("ServerError"), std::string::npos);
    EXPECT_EQ(text.find("securitySchemes"), std::string::npos);
}

TEST_F(SpecificationFixture, FormattedText) {
    for (const std::string& text : {BuildOpenApi(true, Source), BuildOpenRpc(true, Source)}) {
        ASSERT_NO_FATAL_FAILURE(CheckJsonShape(text, false));
        EXPECT_EQ(text.front(), '{');
        // The root's bracket stands on a line of its own, with no line break after it.
        EXPECT_EQ(text.substr(text.size() - 3), "\r\n}");
        // Lines end in CR LF only, and each is indented by two blanks per depth.
        size_t depth = 0;
        // Each pass takes one line. The last has no CR LF, so its end is the size of the text, and
        // start then moves beyond it and stops the loop.
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            // Only CR LF pairs split the text, so a lone LF would still be inside the line.
            ASSERT_EQ(line.find('\n'), std::string::npos);
            // A line of blanks alone gives npos, which must be ruled out before it is used as an
            // index.
            const bool closes = line.find_first_not_of(' ') != std::string::npos &&
                                (line[line.find_first_not_of(' ')] == '}' || line[line.find_first_not_of(' ')] == ']');
            // A closing bracket is indented like the line that opened it, so the depth falls
            // before the check and rises only after it. For example, the root's { stands at 0
            // blanks and sets depth 1; a key opening an object stands at 2 blanks and sets depth
            // 2; its } lowers the depth to 1 and again stands at 2 blanks.
            if (closes) --depth;
            ASSERT_EQ(line.find_first_not_of(' '), 2 * depth) << line;
            // Looks past a trailing comma to the character that decides. A line such as "params":
            // [], ends in ] and does not begin with a bracket, so it leaves the depth as it is.
            const char last = line.back() == ',' ? line[line.size() - 2] : line.back();
            if (!closes && (last == '{' || last == '[')) ++depth;
            start = end + 2;
        }
    }
    const std::string rpc = BuildOpenRpc(true, Source);
    // An empty parameter list keeps both brackets on one line, unlike the empty enumeration below.
    EXPECT_TRUE(Holds(rpc, "\r\n      \"params\": [],\r\n"));
    const std::string api = BuildOpenApi(true, Source);
    // An enumeration without literals: its brackets on two lines, at the depth of its key.
    EXPECT_TRUE(Holds(api, "\r\n                  \"enum\": [\r\n                  ],\r\n"));
    EXPECT_TRUE(Holds(api, "\r\n  \"security\": [\r\n    {\r\n      \"Uid\": []\r\n    }\r\n  ],\r\n"));
}

TEST(ApiDescription, AcceptsFormattedJson) {
    // The header counts only when it is one of the two media types alone; letter case and blanks
    // around it do not matter. A parameter such as q=1 or a second type in the list turns
    // formatting off.
    const struct {
        const char* accept;  // nullptr: no header
        bool formatted;
    } cases[] = {
        {"application/formatted+json", true},
        {"  APPLICATION/FIELD-FORMATTED+JSON ", true},
        {nullptr, false},
        {"application/json", false},
        {"application/formatted+json; q=1", false},
        {"application/formatted+json, text/plain", false},
    };
    for (const auto& c : cases) {
        // A new context for each case keeps the header of the previous one from being seen again.
        test::TFakeContext context;
        if (c.accept) context.AddHeader("Accept", c.accept);
        EXPECT_EQ(AcceptsFormattedJson(context), c.formatted) << (c.accept ? c.accept : "(none)");
    }
}

TEST(ApiDescription, EndpointUrl) {
    // Scheme, host and port are kept, and whatever follows them gives way to the path of the
    // endpoint. A missing scheme becomes http, and an empty address falls back to localhost on
    // port 8700. In the bracketed case the address ends at the question mark though there is no
    // slash, and the colons of ::1 are not taken for the port.
    const struct {
        const char* url;
        THttpCommandEndpoint endpoint;
        const char* expected;
    } cases[] = {
        {"https://db.example:8443/.well-known/OpenApi.Json", THttpCommandEndpoint::ceApi,
         "https://db.example:8443/api"},
        {"https://db.example:8443/rpc/", THttpCommandEndpoint::ceRpc, "https://db.example:8443/rpc"},
        {"http://[::1]:8700?x", THttpCommandEndpoint::ceRpc, "http://[::1]:8700/rpc"},
        {"://bare:1/", THttpCommandEndpoint::ceApi, "http://bare:1/api"},
        {"", THttpCommandEndpoint::ceApi, "http://localhost:8700/api"},
    };
    for (const auto& c : cases) {
        test::TFakeContext context;
        context.Url = c.url;
        EXPECT_EQ(EndpointUrl(context, c.endpoint), c.expected) << c.url;
    }
}

// The program's own documents: every registered command, and the served copies.
TEST(ApiDescription, ProgramDocumentsServed) {
    test::TFakeContext context;
    // The host contains a quotation mark followed by JSON punctuation. Copied without escaping, it
    // would end the string and start another object in the list of servers.
    context.Url = "http://evil\"},{\"x:8700/.well-known/OpenApi.Json";
    // The parts are kept beside the joined text, because the end of the test compares them with
    // those of a second answer.
    const THttpSharedBody served = ServeOpenApi(context);
    const std::string api = SharedBodyText(served);
    ASSERT_TRUE(SpecificationsBuilt());
    ASSERT_NO_FATAL_FAILURE(CheckJsonShape(api, true));
    // A quotation mark of the Host header stays inside the address.
    EXPECT_TRUE(Holds(api, "\"url\":\"http://evil\\\"},{\\\"x:8700/api\"}]"));
    // The example of the visual function documentation.
    EXPECT_TRUE(Holds(api,
                      "\"IfThenElse\":{\"caption\":\"If Then Else\",\"description\":\"Checks a condition. if the "
                      "condition is 'True' the second input is returned. If 'False' the third input is "
                      "returned.\",\"group\":\"Logic\",\"targets\":[\"All\"],\"inputs\":[\"Condition. Must "
                      "return 'True' or 'False'.\",\"Result when condition is 'True'.\",\"Result when "
                      "condition is 'False'.\"]}"));
    TDataCommandInfoArray commands;
    GetDataCommandInfos(commands);
    for (const TDataCommandInfo& info : commands) {
        // Builds the expected identifier from the command name: Show Dimension becomes
        // showDimension. The closing quotation mark belongs to the search, or showDimension would
        // also be found inside showDimensions.
        const std::string operation =
            "\"operationId\":\"" + StrToUtf8(StrLowerFirst(StrReplaceAllText(info.Name, u" ", u""))) + "\"";
        EXPECT_NE(api.find(operation), std::string::npos) << operation;
    }

    context.Url = "https://db.example:8443/rpc/";
    // The header asks for formatted text, so the shape is checked without the compact rule and the
    // address is expected with a blank after its colon.
    context.AddHeader("Accept", "application/formatted+json");
    const std::string rpc = SharedBodyText(ServeOpenRpc(context));
    ASSERT_NO_FATAL_FAILURE(CheckJsonShape(rpc, false));
    EXPECT_TRUE(Holds(rpc, "\"url\": \"https://db.example:8443/rpc\""));
    // A served copy has to carry the real address wherever the built text has the placeholder.
    EXPECT_EQ(rpc.find(kSpecificationUrlPlaceholder), std::string::npos);

    // Copies for other addresses send the cached text itself around their own address.
    test::TFakeContext other;
    other.Url = "http://other:8700/.well-known/OpenApi.Json";
    const THttpSharedBody again = ServeOpenApi(other);
    // The body consists of the text before the address, the address and the text after it. The
    // sizes are asserted because the indexing below would be undefined on a shorter array.
    ASSERT_EQ(again.size(), 3u);
    ASSERT_EQ(served.size(), 3u);
    // The elements are pointers, as the dereference of again[1] shows, so this compares identity:
    // both answers must share one text, not merely hold equal ones.
    EXPECT_EQ(again[0], served[0]);
    EXPECT_EQ(again[2], served[2]);
    // The middle part is the bare address; the quotation marks around it belong to the shared
    // parts on either side.
    EXPECT_EQ(*again[1], "http://other:8700/api");
}

}  // namespace
}  // namespace molvex

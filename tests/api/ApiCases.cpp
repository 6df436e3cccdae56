// Runs every case file of tests/api/cases through the request front, in process, with a fake
// request context and fake sessions; see tests/api/README.md for the format.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "api/ApiCaseFile.h"
#include "api/registry/UtilApiRequest.h"
#include "foundation/UtilString.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

using test::TApiCase;

const std::vector<TApiCase>& AllCases() {
    static const std::vector<TApiCase> cases = test::ReadApiCaseDirectory(MOLVEX_API_CASES_DIR);
    return cases;
}

std::vector<std::string> AnswerLines(const std::string& body) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        if (body[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(body[i]);
        }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

class ApiCase : public ::testing::TestWithParam<size_t> {};

TEST(ApiCaseFiles, CasesAreFound) { EXPECT_FALSE(AllCases().empty()) << "no *.case file in " MOLVEX_API_CASES_DIR; }

TEST_P(ApiCase, Answer) {
    const TApiCase& c = AllCases()[GetParam()];
    SCOPED_TRACE(c.File + ":" + std::to_string(c.Line) + ": " + c.Title);
    ASSERT_TRUE(c.Error.empty()) << c.Error;

    test::TFakeContext context;
    context.HttpMethod = Utf8ToStr(c.Method);
    const size_t query = c.Path.find('?');
    context.Path = c.Path.substr(0, query);
    context.Url = "http://" + StrToUtf8(context.Host) + ":" + std::to_string(context.Port) + c.Path;
    for (const auto& [name, value] : c.Headers) context.AddHeader(name, value);
    context.RequestContent = c.Body;

    auto host = std::make_shared<test::TFakeHost>();
    for (const test::TApiCaseSession& s : c.Sessions) {
        std::shared_ptr<test::TFakeDatabase> database;
        if (!s.Database.empty()) {
            database = std::make_shared<test::TFakeDatabase>();
            database->Name = Utf8ToStr(s.Database);
        }
        auto user = std::make_shared<test::TFakeUser>();
        user->Name = Utf8ToStr(s.User);
        user->Sys = s.Sys;
        user->SysTech = s.SysTech;
        user->Admin = s.Admin;
        user->Designer = s.Designer;
        user->Import = s.Import;
        host->Sessions[Utf8ToStr(s.Uid)] = MakeSession(context, context.RequestHeader("user-agent"), database, user);
    }
    test::THostScope scope(host);

    const TStringList segments = context.PathSegments();
    const bool api = !segments.empty() && segments[0] == u"api";
    ASSERT_TRUE(api || segments.empty() || segments[0] == u"rpc") << "the path must start with /api/ or /rpc/, or be /";
    LoadDataRequest(&context, api ? THttpCommandEndpoint::ceApi : THttpCommandEndpoint::ceRpc);

    if (!c.ExpectAnswer) {
        EXPECT_EQ(context.Status, 0) << "expected no answer, got status " << context.Status;
        EXPECT_EQ(context.Body, "") << "expected no answer";
        return;
    }
    EXPECT_EQ(context.Status, c.ExpectStatus);
    const std::vector<std::string> actual = AnswerLines(context.Body);
    bool same = actual.size() == c.ExpectLines.size();
    size_t firstDifference = std::min(actual.size(), c.ExpectLines.size());
    for (size_t i = 0; i < std::min(actual.size(), c.ExpectLines.size()); ++i) {
        if (!test::ApiCaseLineMatches(c.ExpectLines[i], actual[i])) {
            same = false;
            firstDifference = i;
            break;
        }
    }
    if (!same) {
        std::ostringstream message;
        message << "answer differs at line " << firstDifference + 1 << "\n  expected: "
                << (firstDifference < c.ExpectLines.size() ? c.ExpectLines[firstDifference] : "(end)")
                << "\n  actual:   " << (firstDifference < actual.size() ? actual[firstDifference] : "(end)")
                << "\nwhole answer:\n";
        for (const std::string& line : actual) message << line << "\n";
        ADD_FAILURE() << message.str();
    }
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
    const TApiCase& c = AllCases()[info.param];
    std::string name = c.File.substr(0, c.File.rfind('.')) + "_" + std::to_string(c.Line) + "_" + c.Title;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name.substr(0, 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApiCase, ::testing::Range<size_t>(0, AllCases().size()), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ApiCase);

}  // namespace
}  // namespace molvex

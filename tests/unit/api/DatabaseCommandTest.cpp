// The answers themselves are pinned in tests/api/cases/database-command.case; these tests hold
// what a case file cannot: the list against the registry as it grows, and the sharing of texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/registry/CommandRegistry.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"

namespace molvex {
namespace {

// The records of a "Show Database Commands" answer, read back from the binary stream.
std::vector<TStringList> ShowDatabaseCommandsRows(TDataCommand& command) {
    // The stream is read strictly in order: the word "Fields", the field count, a name and a kind
    // per field, the word "Records", the record count, then one string per field for each record.
    // The width of a row comes from the stream itself, so other commands that answer in this
    // layout can be read as well.
    std::vector<TStringList> rows;
    THttpCommandStream& stream = command.Stream();
    stream.Rewind();
    TString part, name, kind;
    int32_t fields = 0, records = 0;
    // The helper returns a value, which rules out ASSERT_*: a mismatch is recorded and reading
    // goes on, so one wrong part can bring further failures after it.
    EXPECT_TRUE(stream.ReadString(part) && part == u"Fields");
    EXPECT_TRUE(stream.ReadInteger(fields));
    // Names and kinds are read only to move past them to the records; each pass overwrites the
    // last.
    for (int32_t i = 0; i < fields; ++i) EXPECT_TRUE(stream.ReadString(name) && stream.ReadString(kind));
    EXPECT_TRUE(stream.ReadString(part) && part == u"Records");
    EXPECT_TRUE(stream.ReadInteger(records));
    for (int32_t r = 0; r < records; ++r) {
        TStringList row(static_cast<size_t>(fields));
        for (TString& value : row) EXPECT_TRUE(stream.ReadString(value));
        rows.push_back(row);
    }
    return rows;
}

TEST(DatabaseCommandCatalogue, ListsEveryRegisteredCommandInListOrder) {
    auto host = std::make_shared<test::TFakeHost>();
    test::THostScope scope(host);
    test::TFakeContext context;
    context.Headers["user-agent"] = "curl/8";
    // The Accept header asks for the binary form, since the rows are read back from the stream and
    // not from the output lines.
    context.Headers["accept"] = "application/octet-stream";
    // The key under which the session is filed has to match the Uid line of the input below, and
    // its user agent is the one in the context's header.
    host->Sessions[u"ABC"] = test::MakeSession(context, "curl/8", nullptr, std::make_shared<test::TFakeUser>());

    std::unique_ptr<TDataCommand> command =
        CreateDataCommand(&context, u"Show Database Commands", THttpCommandEndpoint::ceApi);
    command->Input().Assign({u"Show Database Commands", u"Uid=ABC"});
    command->Execute();
    // On success the output holds the status line alone, with the records in the stream. Any other
    // answer ends the test here, before the stream is read.
    ASSERT_EQ(command->Output().Lines(), (TStringList{u"OK"}));

    TDataCommandInfoArray infos;
    GetDataCommandInfos(infos);
    const std::vector<TStringList> rows = ShowDatabaseCommandsRows(*command);
    // The loop below indexes infos by row number, so unequal sizes must stop the test first.
    ASSERT_EQ(rows.size(), infos.size());
    EXPECT_EQ(command->Statistic().ValueByName(u"Records"), IntToStr(static_cast<int64_t>(infos.size())));
    TStringList names;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 8u);
        // Comparing by index pins the order too: two swapped commands fail at both of their
        // positions, which the message names.
        EXPECT_EQ(rows[i][0], infos[i].Group) << i;
        EXPECT_EQ(rows[i][1], infos[i].Name) << i;
        EXPECT_TRUE(StrEnds(u".html", rows[i][6])) << StrToUtf8(rows[i][6]);
        names.push_back(rows[i][1]);
    }
    // "Test" has a declaration of its own but stays out of the list.
    EXPECT_EQ(std::find(names.begin(), names.end(), u"Test"), names.end());
    // The singular name comes first, and the plural last because a space sorts before "s".
    const TStringList group{u"Show Database Command", u"Show Database Command Fields",
                            u"Show Database Command Parameters", u"Show Database Commands"};
    auto first = std::find(names.begin(), names.end(), group[0]);
    ASSERT_LE(first + 4, names.end());
    EXPECT_EQ(TStringList(first, first + 4), group);
}

TEST(DatabaseCommandCatalogue, SharedTextsAreReferencedNotCopied) {
    const TCommandDeclaration& one = ShowDatabaseCommandDeclaration();
    const TCommandDeclaration& all = ShowDatabaseCommandsDeclaration();
    const TCommandDeclaration& fields = ShowDatabaseCommandFieldsDeclaration();
    const TCommandDeclaration& parameters = ShowDatabaseCommandParametersDeclaration();
    // On plain character pointers EXPECT_EQ compares addresses and not letters, so a second text
    // with the same wording is not enough to pass.
    EXPECT_EQ(one.Parameters[0].Description, fields.Parameters[0].Description);
    EXPECT_EQ(one.Parameters[0].Description, parameters.Parameters[0].Description);
    // Kind to VersionInfo of the single record are the list's third to eighth fields.
    ASSERT_EQ(one.Fields.size() + 2, all.Fields.size());
    // The list puts group and name in front, hence the offset of two: field 0 of the single record
    // is compared with field 2 of the list, field 5 with field 7.
    for (size_t i = 0; i < one.Fields.size(); ++i) {
        EXPECT_EQ(one.Fields[i].Description, all.Fields[i + 2].Description) << i;
        EXPECT_EQ(one.Fields[i].VersionInfo, all.Fields[i + 2].VersionInfo) << i;
    }
    // back() ties this to VersionInfo being the last field of each declaration; a field added
    // after it in only one of them breaks the comparison.
    EXPECT_EQ(fields.Fields.back().VersionInfo, one.Fields.back().VersionInfo);
    EXPECT_EQ(parameters.Fields.back().VersionInfo, one.Fields.back().VersionInfo);
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

// The order in which a command declares its parameters, which the catalogue and the API documents
// list them in: these commands' orders do not follow from sorting alone.
TEST(DatabaseCommandCatalogue, ParametersInTheirDeclaredOrder) {
    const auto names = [](const TCommandDeclaration& declaration) {
        std::vector<std::string> list;
        for (const TParameterDeclaration& parameter : declaration.Parameters) list.push_back(StrToUtf8(parameter.Name));
        return list;
    };
    // count names from the first one called from, fewer where the list ends before.
    const auto slice = [](const std::vector<std::string>& all, const std::string& from, size_t count) {
        // If from is missing, first is the end, the distance is 0 and the result is empty, so the
        // comparison fails without reading past the list. With five names, from at index 3 and a
        // count of 3, min(3, 2) gives the last two.
        const auto first = std::find(all.begin(), all.end(), from);
        const auto last = first + static_cast<std::ptrdiff_t>(std::min<size_t>(count, all.end() - first));
        return std::vector<std::string>(first, last);
    };
    using TNames = std::vector<std::string>;
    // This command and the next take Min and NameWhenEmpty in opposite orders, so one shared or
    // sorted list could not serve both.
    EXPECT_EQ(slice(names(ConsolidateRecordsWithTotalsDeclaration()), "MaxRecords", 3),
              (TNames{"MaxRecords", "Min", "NameWhenEmpty"}));
    EXPECT_EQ(slice(names(ConsolidateRecordsDeclaration()), "MaxRecords", 3),
              (TNames{"MaxRecords", "NameWhenEmpty", "Min"}));
    EXPECT_EQ(slice(names(CopyRecordsDeclaration()), "Average", 3), (TNames{"Average", "Add", "Count"}));
    // The slice finds "Average" at any position; this pins it to the very front, ahead of "Add".
    EXPECT_EQ(names(CopyRecordsDeclaration()).front(), "Average");
    EXPECT_EQ(names(SetCalculationUserPermissionDeclaration()), (TNames{"Calculation", "Permission", "User"}));
    // Caption10 follows Caption9 here, where sorting as text would put it right after Caption1.
    EXPECT_EQ(names(EditStepDeclaration()),
              (TNames{"Calculation", "Caption1", "Caption2", "Caption3", "Caption4", "Caption5", "Caption6", "Caption7",
                      "Caption8", "Caption9", "Caption10", "CreateRecords", "Name", "Step", "Table"}));
    EXPECT_EQ(slice(names(CreateCalculationDeclaration()), "Calculation", 2), (TNames{"Calculation", "Caption1"}));
}

}  // namespace
}  // namespace molvex

namespace molvex {
namespace {

// The parameters of one command with their descriptions, as "Show Database Command Parameters"
// lists them: "<Parameter>\t<Description>" per line.
using TDescribedParameters = std::vector<std::string>;

// The descriptions that every command states, kept in ParameterDescriptions.txt: a line names a
// command, the lines after it that begin with a tab give its parameters in order.
std::vector<std::pair<std::string, TDescribedParameters>> ExpectedParameterDescriptions() {
    // Pairs in a vector, not a map, keep a command that the file names twice, so the final
    // comparison of names can fail on it.
    std::vector<std::pair<std::string, TDescribedParameters>> commands;
    std::ifstream file(MOLVEX_PARAMETER_DESCRIPTIONS);
    EXPECT_TRUE(file) << MOLVEX_PARAMETER_DESCRIPTIONS;
    std::string line;
    while (std::getline(file, line)) {
        // Without this skip an empty line would count as a command with an empty name.
        if (line.empty() || line[0] == '#') continue;
        if (line[0] != '\t') {
            commands.emplace_back(line, TDescribedParameters{});
        } else if (!commands.empty()) {
            // Only the leading tab goes; the one between parameter and description stays, which
            // gives the same form as the lines built from the answer.
            commands.back().second.push_back(line.substr(1));
        } else {
            ADD_FAILURE() << "a parameter before the first command: " << line;
        }
    }
    return commands;
}

TEST(DatabaseCommandCatalogue, ParameterDescriptionsAreTheStatedTexts) {
    auto host = std::make_shared<test::TFakeHost>();
    test::THostScope scope(host);
    test::TFakeContext context;
    context.Headers["user-agent"] = "curl/8";
    context.Headers["accept"] = "application/octet-stream";
    host->Sessions[u"ABC"] = test::MakeSession(context, "curl/8", nullptr, std::make_shared<test::TFakeUser>());
    const auto listed = [&](const std::string& name) {
        std::unique_ptr<TDataCommand> command =
            CreateDataCommand(&context, u"Show Database Command Parameters", THttpCommandEndpoint::ceApi);
        command->Input().Assign({u"Show Database Command Parameters", u"Uid=ABC", u"Command=" + Utf8ToStr(name)});
        command->Execute();
        EXPECT_EQ(command->Output().Lines(), (TStringList{u"OK"})) << name;
        TDescribedParameters parameters;
        for (const TStringList& row : ShowDatabaseCommandsRows(*command)) {
            EXPECT_EQ(row.size(), 8u) << name;
            // The failed size check above does not stop the lambda, so this guards the access to
            // row[6].
            if (row.size() == 8) parameters.push_back(StrToUtf8(row[0]) + "\t" + StrToUtf8(row[6]));
        }
        return parameters;
    };

    const auto expected = ExpectedParameterDescriptions();
    std::vector<std::string> named;
    for (const auto& [name, parameters] : expected) {
        named.push_back(name);
        const TDescribedParameters actual = listed(name);
        // Running to the longer length reports missing and surplus parameters alike: with three
        // stated and two listed, the third pass compares "(none)" with the stated text.
        for (size_t i = 0; i < std::max(actual.size(), parameters.size()); ++i) {
            const std::string want = i < parameters.size() ? parameters[i] : "(none)";
            const std::string got = i < actual.size() ? actual[i] : "(none)";
            EXPECT_EQ(got, want) << name << ", parameter " << i + 1;
        }
    }
    // Every command the registry lists, and "Test", stands in the file, and nothing else.
    TDataCommandInfoArray infos;
    GetDataCommandInfos(infos);
    // GetDataCommandInfos leaves "Test" out, so it is added by hand.
    std::vector<std::string> registered{"Test"};
    for (const TDataCommandInfo& info : infos) registered.push_back(StrToUtf8(info.Name));
    // Sorting both sides leaves the file free to order its commands as it likes, while duplicates
    // still count.
    std::sort(named.begin(), named.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(named, registered);
}

}  // namespace
}  // namespace molvex

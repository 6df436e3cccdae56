/*
 * Exercises the role list of a security database: roles are created, edited, copied and deleted,
 * then saved and loaded into a second database. An operation hands back a role or null, and Answer
 * turns either into one text, so a whole record or refusal is compared at once. What the list
 * reports to its holders is recorded in Db->Holders.Calls and checked as text. Steps inside a test
 * build on the roles of earlier steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "api/commands/Permission/AccountRuns.h"
#include "foundation/UtilString.h"
#include "security/RoleList.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

using test::TTestDataCommand;

class RoleListTest : public ::testing::Test {
protected:
    test::TPasswordSettingsScope PasswordSettings;
    std::filesystem::path Dir = test::MakeTempDir("RoleListTest");
    std::unique_ptr<test::TTestSecurityDatabase> Db =
        std::make_unique<test::TTestSecurityDatabase>(Utf8ToStr(Dir.string()));
    // Bound to the list inside Db, so it has to be declared after Db: members are initialised in
    // declaration order.
    TRoleList& Roles = Db->Roles();

    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The answer of an operation that makes or changes a role: its record as the commands write it,
    // or the refusal's lines.
    THttpCommandStrings Output;
    std::string Answer(const TRole* role) {
        if (!role) {
            // The lines are copied before the clear, so a refusal is compared without the lines of
            // earlier calls.
            const std::string lines = test::Lines(Output);
            Output.Clear();
            return lines;
        }
        TTestDataCommand command;
        command.SetEndpoint(THttpCommandEndpoint::ceApi);
        command.AddField(u"Role", TFieldKind::fkString);
        for (const char16_t* flag : {u"Admin", u"Designer", u"Import"}) command.AddField(flag, TFieldKind::fkBoolean);
        command.AddField(u"Worksheet", TFieldKind::fkString);
        ShowAccount(command, *role);
        return test::Records(command);
    }
};

TEST_F(RoleListTest, CreateEditCopyDelete) {
    const std::optional<bool> yes = true, no = false;
    EXPECT_EQ(Roles.Count(), 0u);
    EXPECT_EQ(Answer(Roles.CreateRole(Output, u"Boss", {.Admin = yes, .Worksheet = u"W"})),
              "[[\"Boss\",true,true,true,\"W\"]]");
    // Names match without regard to case or outer blanks, while the refusal repeats the name
    // exactly as it was passed.
    EXPECT_EQ(Answer(Roles.CreateRole(Output, u" boss ", {})), "Error: Role already exists.|Role= boss ");
    // Designer and Import started from the admin role, so they stay.
    EXPECT_EQ(Answer(Roles.EditRole(Output, u"BOSS", {.Admin = no})), "[[\"Boss\",false,true,true,\"W\"]]");
    EXPECT_EQ(Answer(Roles.EditRole(Output, u"NOPE", {})), "Error: Invalid role.|Role=NOPE");

    Roles.CreateRole(Output, u"Plain", {});
    // Plain has no flags, so turning Admin on brings Designer and Import with it. The holders are
    // then told the stored spelling Plain, not the PLAIN of the call.
    EXPECT_EQ(Answer(Roles.EditRole(Output, u"PLAIN", {.Admin = yes})), "[[\"Plain\",true,true,true,\"\"]]");
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteAdminRole Plain"}));

    EXPECT_EQ(Answer(Roles.CopyRole(Output, u"BOSS", u"")), "Error: Empty Role.");
    EXPECT_EQ(Answer(Roles.CopyRole(Output, u"BOSS", u"plain")), "Error: Role already exists.|Role=plain");
    EXPECT_EQ(Answer(Roles.CopyRole(Output, u"NOPE", u"z")), "Error: Role not found.|Role=NOPE");
    EXPECT_EQ(Answer(Roles.CopyRole(Output, u"BOSS", u"Boss2")), "[[\"Boss2\",false,true,true,\"W\"]]");
    EXPECT_EQ(Db->Holders.Calls.back(), "CopyRole Boss Boss2");

    // Deleting a role leaves its users without role, their own flags unchanged.
    TUser* ann = Db->Users().CreateUser(Output, u"ann", u"p", {.Account = {.Import = yes}, .Role = u"Boss2"});
    ASSERT_NE(ann, nullptr);
    // Both roles go in one call: it returns 2, and the holders get a single entry with both names.
    EXPECT_EQ(Roles.DeleteRoles({Roles.FindRole(u"Boss"), Roles.FindRole(u"BOSS2")}), 2);
    EXPECT_EQ(Db->Holders.Calls.back(), "DeleteRole Boss Boss2");
    EXPECT_EQ(ann->Role(), nullptr);
    EXPECT_TRUE(ann->Options().Contains(TIdentifierOption::ioImport));
    ASSERT_EQ(Roles.Count(), 1u);
    EXPECT_EQ(Roles.Role(0).Name(), u"Plain");
}

TEST_F(RoleListTest, FileRoundTrip) {
    std::filesystem::create_directories(Dir / "Roles");
    TTestDataCommand command;
    ASSERT_TRUE(Roles.SaveFile(command.Output()));
    std::ifstream empty(Dir / "Roles" / "List.temp", std::ios::binary);
    // The literal is split before End because E is a hex digit and would be read as part of \x03.
    // The length 16 is passed because the text contains a zero byte, where a plain C string would
    // stop.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(empty)), {}),
              std::string("\x02\x14\x06\x05Roles\x02\x00\x06\x03"
                          "End",
                          16));

    ASSERT_NE(Roles.CreateRole(Output, u"Boss", {.Admin = true, .Worksheet = u"W"}), nullptr);
    ASSERT_NE(Roles.CreateRole(Output, u"Reader", {.Import = true}), nullptr);
    ASSERT_TRUE(Roles.SaveFile(command.Output()));
    // SaveFile leaves its result in List.temp and LoadFile reads List.tdat, so the test does the
    // rename between them.
    std::filesystem::rename(Dir / "Roles" / "List.temp", Dir / "Roles" / "List.tdat");
    test::TTestSecurityDatabase copy(Utf8ToStr(Dir.string()));
    ASSERT_TRUE(copy.Roles().LoadFile(command.Output()));
    ASSERT_EQ(copy.Roles().Count(), 2u);
    TRole* boss = copy.Roles().FindRole(u"boss");
    ASSERT_NE(boss, nullptr);
    // Numbers start at 1000 in order of creation and survive the file: Boss has 1000 and Reader
    // 1001.
    EXPECT_EQ(boss->Number(), 1000);
    EXPECT_TRUE(boss->IsAdmin());
    EXPECT_EQ(boss->Worksheet(), u"W");
    TRole* reader = copy.Roles().FindRoleNumber(1001);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->IsImport());
    EXPECT_FALSE(reader->IsDesigner());
}

}  // namespace
}  // namespace molvex

#include <gtest/gtest.h>

#include <fstream>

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
    TRoleList& Roles = Db->Roles();

    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The output lines, or the records when the command succeeded with records.
    std::string Run(void (TRoleList::*handler)(TDataCommand&), TStringList input) {
        TTestDataCommand command(std::move(input));
        command.SetEndpoint(THttpCommandEndpoint::ceApi);
        command.AddField(u"Role", TFieldKind::fkString);
        for (const char16_t* flag : {u"Admin", u"Designer", u"Import"}) command.AddField(flag, TFieldKind::fkBoolean);
        command.AddField(u"Worksheet", TFieldKind::fkString);
        (Roles.*handler)(command);
        const std::string json = command.JsonAnswer();
        const size_t records = json.find("\"records\":");
        if (records != std::string::npos) return json.substr(records + 10, json.find("]},") + 1 - records - 10);
        return StrToUtf8(StrJoin(command.Output().Lines(), u"|", false, false, false));
    }
};

TEST_F(RoleListTest, CreateEditCopyDelete) {
    EXPECT_EQ(Roles.Count(), 0u);
    EXPECT_EQ(Run(&TRoleList::CreateRole, {u"x", u"ROLE=Boss", u"ADMIN=TRUE", u"WORKSHEET=W"}),
              "[[\"Boss\",true,true,true,\"W\"]]");
    EXPECT_EQ(Run(&TRoleList::CreateRole, {u"x", u"ROLE= boss "}), "Error: Role already exists.|Role= boss ");
    // Designer and Import started from the admin role, so they stay.
    EXPECT_EQ(Run(&TRoleList::EditRole, {u"x", u"ROLE=BOSS", u"ADMIN=FALSE"}), "[[\"Boss\",false,true,true,\"W\"]]");
    EXPECT_EQ(Run(&TRoleList::EditRole, {u"x", u"ROLE=NOPE"}), "Error: Invalid role.|Role=NOPE");
    EXPECT_EQ(Run(&TRoleList::ShowRole, {u"x", u"ROLE=NOPE"}), "Error: Not found.|Role=NOPE");
    EXPECT_EQ(Run(&TRoleList::DeleteRole, {u"x", u"ROLE=NOPE"}), "Error: Not found.|Role=NOPE");

    Run(&TRoleList::CreateRole, {u"x", u"ROLE=Plain"});
    EXPECT_EQ(Run(&TRoleList::EditRole, {u"x", u"ROLE=PLAIN", u"ADMIN=TRUE"}), "[[\"Plain\",true,true,true,\"\"]]");
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteAdminRole Plain"}));

    EXPECT_EQ(Run(&TRoleList::CopyRole, {u"x", u"ROLE=BOSS", u"COPY="}), "Error: Empty Role.");
    EXPECT_EQ(Run(&TRoleList::CopyRole, {u"x", u"ROLE=BOSS", u"COPY=plain"}), "Error: Role already exists.|Role=plain");
    EXPECT_EQ(Run(&TRoleList::CopyRole, {u"x", u"ROLE=NOPE", u"COPY=z"}), "Error: Role not found.|Role=NOPE");
    EXPECT_EQ(Run(&TRoleList::CopyRole, {u"x", u"ROLE=BOSS", u"COPY=Boss2"}), "[[\"Boss2\",false,true,true,\"W\"]]");
    EXPECT_EQ(Db->Holders.Calls.back(), "CopyRole Boss Boss2");

    // Deleting a role leaves its users without role, their own flags unchanged.
    TTestDataCommand create({u"x", u"USER=ann", u"PASSWORD=p", u"ROLE=Boss2", u"IMPORT=TRUE"});
    Db->Users().CreateUser(create);
    EXPECT_EQ(Run(&TRoleList::DeleteRole, {u"x", u"ROLE=BOSS2,Boss"}), "OK");
    EXPECT_EQ(Db->Holders.Calls.back(), "DeleteRole Boss Boss2");
    TUser* ann = Db->Users().FindUser(u"ann");
    EXPECT_EQ(ann->Role(), nullptr);
    EXPECT_TRUE(ann->Options().Contains(TIdentifierOption::ioImport));
    EXPECT_EQ(Run(&TRoleList::ShowRoles, {u"x"}), "[[\"Plain\",true,true,true,\"\"]]");
}

TEST_F(RoleListTest, FileRoundTrip) {
    std::filesystem::create_directories(Dir / "Roles");
    TTestDataCommand command;
    ASSERT_TRUE(Roles.SaveFile(command.Output()));
    std::ifstream empty(Dir / "Roles" / "List.temp", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(empty)), {}),
              std::string("\x02\x14\x06\x05Roles\x02\x00\x06\x03"
                          "End",
                          16));

    Run(&TRoleList::CreateRole, {u"x", u"ROLE=Boss", u"ADMIN=TRUE", u"WORKSHEET=W"});
    Run(&TRoleList::CreateRole, {u"x", u"ROLE=Reader", u"IMPORT=TRUE"});
    ASSERT_TRUE(Roles.SaveFile(command.Output()));
    std::filesystem::rename(Dir / "Roles" / "List.temp", Dir / "Roles" / "List.tdat");
    test::TTestSecurityDatabase copy(Utf8ToStr(Dir.string()));
    ASSERT_TRUE(copy.Roles().LoadFile(command.Output()));
    ASSERT_EQ(copy.Roles().Count(), 2u);
    TRole* boss = copy.Roles().FindRole(u"boss");
    ASSERT_NE(boss, nullptr);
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

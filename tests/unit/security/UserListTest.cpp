#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilScramble.h"
#include "foundation/UtilString.h"
#include "security/UserList.h"
#include "security/UtilPassword.h"
#include "support/PasswordSettings.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

using test::Records;
using test::TTestDataCommand;
using IO = TIdentifierOption;

// A command as the Permission/User commands declare it, with the user record's fields.
std::unique_ptr<TTestDataCommand> UserCommand(TStringList input) {
    auto command = std::make_unique<TTestDataCommand>(std::move(input));
    command->SetEndpoint(THttpCommandEndpoint::ceApi);
    for (const char16_t* name : {u"User", u"Active", u"Admin", u"Designer", u"Import", u"Fixed", u"Domain", u"Role",
                                 u"IndividualLog", u"Worksheet"}) {
        const TString n = name;
        const bool text = n == u"User" || n == u"Domain" || n == u"Role" || n == u"Worksheet";
        command->AddField(n, text ? TFieldKind::fkString : TFieldKind::fkBoolean);
    }
    return command;
}

class UserListTest : public ::testing::Test {
protected:
    test::TPasswordSettingsScope PasswordSettings;
    std::filesystem::path Dir = test::MakeTempDir("UserListTest");
    std::unique_ptr<test::TTestSecurityDatabase> Db =
        std::make_unique<test::TTestSecurityDatabase>(Utf8ToStr(Dir.string()));
    TUserList& Users = Db->Users();
    TRoleList& Roles = Db->Roles();

    void TearDown() override { std::filesystem::remove_all(Dir); }

    TStringList Run(void (TUserList::*handler)(TDataCommand&), TStringList input) {
        auto command = UserCommand(std::move(input));
        (Users.*handler)(*command);
        return command->Output().Lines();
    }
    std::string RunRecords(void (TUserList::*handler)(TDataCommand&), TStringList input) {
        auto command = UserCommand(std::move(input));
        (Users.*handler)(*command);
        return command->Output()[0] == u"OK" ? Records(*command) : StrToUtf8(command->Output()[0]);
    }
    TRole& AddRole(const TString& name, bool admin) {
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        if (admin) role->Options().Include(IO::ioAdmin);
        return static_cast<TRole&>(Roles.InsertIdentifier(std::move(role)));
    }
};

TEST_F(UserListTest, NewListHasTheBuiltInUsers) {
    ASSERT_EQ(Users.Count(), 2u);
    EXPECT_EQ(Users.Sys().Number(), 100);
    EXPECT_EQ(Users.Sys().Name(), u"Sys");
    EXPECT_TRUE(Users.Sys().IsSys() && Users.Sys().IsSysTech() && Users.Sys().IsFixed());
    EXPECT_EQ(Users.SysTech().Number(), 101);
    EXPECT_FALSE(Users.SysTech().IsAdmin());
    EXPECT_EQ(Users.Sys().PasswordHash(), Sha512BuiltInPasswordHash(false, kInitialBuiltInPassword));
    EXPECT_EQ(RunRecords(&TUserList::ShowUsers, {u"ShowUsers"}),
              "[[\"Sys\",true,true,true,true,true,\"\",\"\",false,\"\"],"
              "[\"SysTech\",true,false,false,false,true,\"\",\"\",false,\"\"]]");

    // The file of a list without own users: version 20, the section, 0 and "End".
    std::filesystem::create_directories(Dir / "Users");
    TTestDataCommand save;
    ASSERT_TRUE(Users.SaveFile(save.Output()));
    std::ifstream file(Dir / "Users" / "List.temp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes, std::string("\x02\x14\x06\x05Users\x02\x00\x06\x03"
                                 "End",
                                 16));
}

TEST_F(UserListTest, CreateUser) {
    AddRole(u"Planning", false);
    const struct {
        TStringList Input;
        std::string Answer;
    } cases[] = {
        {{u"x", u"USER=sys", u"PASSWORD=a"}, "Error: User already exists."},
        {{u"x", u"USER=", u"PASSWORD=a"}, "Error: Empty User."},
        {{u"x", u"USER=a=b", u"PASSWORD=a"}, "Error: Char is reserved: = [ ]"},
        {{u"x", u"USER=ann"}, "Error: Password and domain are empty."},
        {{u"x", u"USER=ann", u"PASSWORD=a", u"ROLE=Nope"}, "Error: Role not found."},
        {{u"x", u"USER=ann", u"PASSWORD=secret", u"ADMIN=TRUE", u"DESIGNER=FALSE", u"ROLE=planning", u"WORKSHEET=W",
          u"INDIVIDUALLOG=TRUE"},
         "[[\"ann\",true,true,true,true,false,\"\",\"Planning\",true,\"W\"]]"},
        {{u"x", u"USER=bob", u"DOMAIN=CORP", u"ACTIVE=FALSE"},
         "[[\"bob\",false,false,false,false,false,\"CORP\",\"\",false,\"\"]]"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunRecords(&TUserList::CreateUser, c.Input), c.Answer);
    TUser* ann = Users.FindUser(u"ANN");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Number(), 1000);
    EXPECT_TRUE(ann->PasswordHash().starts_with(u"pbkdf2-sha512$1000$"));
    EXPECT_TRUE(CheckPassword(*ann, u"secret"));
    ASSERT_EQ(ann->HistoryCount(), 1u);
    EXPECT_EQ(ann->History()[0].Action, u"Created (Admin,Designer,Import,IndividualLog,Role=Planning,Worksheet=W)");
    // A domain user gets a random password nobody knows.
    TUser* bob = Users.FindUser(u"bob");
    EXPECT_TRUE(bob->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_FALSE(VerifyPassword(u"", *bob, bob->PasswordHash()));
}

TEST_F(UserListTest, CopyUser) {
    TRole& role = AddRole(u"R", false);
    Run(&TUserList::CreateUser, {u"x", u"USER=ann", u"PASSWORD=a", u"IMPORT=TRUE", u"ROLE=R", u"WORKSHEET=W"});
    EXPECT_EQ(Run(&TUserList::CopyUser, {u"x", u"USER=SYS", u"COPY=x", u"PASSWORD=p"}),
              (TStringList{u"Error: User is not allowed.", u"User=SYS"}));
    EXPECT_EQ(Run(&TUserList::CopyUser, {u"x", u"USER=NOBODY", u"COPY=x", u"PASSWORD=p"}),
              (TStringList{u"Error: User not found.", u"User=NOBODY"}));
    EXPECT_EQ(Run(&TUserList::CopyUser, {u"x", u"USER=ANN", u"COPY=Ann", u"PASSWORD=p"}),
              (TStringList{u"Error: User already exists.", u"User=Ann"}));
    EXPECT_EQ(Run(&TUserList::CopyUser, {u"x", u"USER=ANN", u"COPY=cid"}),
              (TStringList{u"Error: Password and domain are empty."}));
    EXPECT_EQ(RunRecords(&TUserList::CopyUser, {u"x", u"USER=ANN", u"COPY=cid", u"PASSWORD=p"}),
              "[[\"cid\",true,false,false,true,false,\"\",\"R\",false,\"W\"]]");
    TUser* cid = Users.FindUser(u"cid");
    EXPECT_EQ(cid->Role(), &role);
    EXPECT_TRUE(cid->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(*cid, u"p"));
    ASSERT_EQ(cid->HistoryCount(), 1u);
    EXPECT_EQ(cid->History()[0].Action, u"Created/copied from 'ann' (Import,Role=R,Worksheet=W)");
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"CopyUser ann cid"}));
}

TEST_F(UserListTest, EditUser) {
    AddRole(u"Boss", true);
    Run(&TUserList::CreateUser, {u"x", u"USER=ann", u"PASSWORD=a", u"ROLE=Boss"});
    EXPECT_EQ(Run(&TUserList::EditUser, {u"x", u"USER=NOPE"}), (TStringList{u"Error: Invalid user.", u"User=NOPE"}));
    EXPECT_EQ(Run(&TUserList::EditUser, {u"x", u"USER=SYS"}), (TStringList{u"Error: User is fixed.", u"User=SYS"}));
    // Only the worksheet: the flags stay, but a member of an admin role gets own bits.
    EXPECT_EQ(RunRecords(&TUserList::EditUser, {u"x", u"USER=ANN", u"WORKSHEET=Q"}),
              "[[\"ann\",true,true,true,true,false,\"\",\"Boss\",false,\"Q\"]]");
    TUser* ann = Users.FindUser(u"ann");
    EXPECT_EQ(ann->History().back().Action, u"Worksheet=Q");
    EXPECT_TRUE(Db->Holders.Calls.empty());  // it was admin through its role already

    Run(&TUserList::CreateUser, {u"x", u"USER=bob", u"PASSWORD=b"});
    EXPECT_EQ(RunRecords(&TUserList::EditUser,
                         {u"x", u"USER=BOB", u"ADMIN=TRUE", u"ACTIVE=FALSE", u"DOMAIN=D", u"ROLE=boss"}),
              "[[\"bob\",false,true,true,true,false,\"D\",\"Boss\",false,\"\"]]");
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteAdminUser bob"}));
    TUser* bob = Users.FindUser(u"bob");
    std::vector<TString> actions;
    for (const THistory& h : bob->History()) actions.push_back(h.Action);
    EXPECT_EQ(actions, (std::vector<TString>{u"Created", u"Admin added", u"Designer added", u"Domain=D",
                                             u"Import added", u"Deactivate", u"Role=Boss"}));
    EXPECT_EQ(RunRecords(&TUserList::EditUser, {u"x", u"USER=BOB", u"ROLE="}),
              "[[\"bob\",false,true,true,true,false,\"D\",\"\",false,\"\"]]");
    EXPECT_EQ(bob->History().back().Action, u"Role=None");
    EXPECT_EQ(Run(&TUserList::EditUser, {u"x", u"USER=BOB", u"ROLE=nope"}),
              (TStringList{u"Error: Role not found.", u"Role=nope"}));
}

TEST_F(UserListTest, Passwords) {
    Run(&TUserList::CreateUser, {u"x", u"USER=ann", u"PASSWORD=old"});
    TUser* ann = Users.FindUser(u"ann");
    EXPECT_EQ(Run(&TUserList::EditUserPassword, {u"x", u"USER=ANN"}), (TStringList{u"Error: Password is empty."}));
    EXPECT_EQ(Run(&TUserList::EditUserPassword, {u"x", u"USER=ANN", u"PASSWORD=mid"}), (TStringList{u"OK"}));
    EXPECT_TRUE(ann->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(*ann, u"mid"));
    EXPECT_EQ(ann->History().back().Action, u"Password changed");

    // Edit Password works on the connected user.
    auto session = std::make_shared<TCommandSession>();
    session->FUser = std::shared_ptr<TCommandUser>(std::shared_ptr<void>(), ann);
    auto edit = [&](TStringList input) {
        auto command = UserCommand(std::move(input));
        command->SetSession(session);
        Users.EditPassword(*command);
        return command->Output().Lines();
    };
    EXPECT_EQ(edit({u"x", u"OLD=wrong"}), (TStringList{u"Error: Old password wrong."}));
    EXPECT_EQ(edit({u"x", u"OLD=mid"}), (TStringList{u"Error: New password is empty."}));
    EXPECT_EQ(edit({u"x", u"OLD=mid", u"NEW=new"}), (TStringList{u"OK"}));
    EXPECT_TRUE(ann->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(*ann, u"new"));
    // The old password of an older hash is accepted too, and the new one gets the new form.
    ann->SetPasswordHash(Sha512PasswordHash(u"older", *ann));
    EXPECT_EQ(edit({u"x", u"OLD=new", u"NEW=n"}), (TStringList{u"Error: Old password wrong."}));
    EXPECT_EQ(edit({u"x", u"OLD=older", u"NEW=newer"}), (TStringList{u"OK"}));
    EXPECT_TRUE(ann->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(*ann, u"newer"));
    EXPECT_EQ(Run(&TUserList::EditPassword, {u"x", u"OLD=new", u"NEW=n"}), (TStringList{u"Error: Not connected."}));
    session->FUser = std::shared_ptr<TCommandUser>(std::shared_ptr<void>(), &Users.Sys());
    EXPECT_EQ(edit({u"x", u"OLD=a", u"NEW=b"}), (TStringList{u"Error: User is fixed."}));
}

TEST_F(UserListTest, DeleteUsers) {
    for (const char16_t* name : {u"ann", u"bob", u"cid"})
        Run(&TUserList::CreateUser, {u"x", TString(u"USER=") + name, u"PASSWORD=p"});
    TUser* ann = Users.FindUser(u"ann");
    auto session = std::make_shared<TCommandSession>();
    session->FUser = std::shared_ptr<TCommandUser>(std::shared_ptr<void>(), ann);
    auto remove = [&](TStringList input) {
        auto command = UserCommand(std::move(input));
        command->SetSession(session);
        Users.DeleteUser(*command);
        return command->Output().Lines();
    };
    EXPECT_EQ(remove({u"x", u"USER=BOB,ANN"}), (TStringList{u"Error: Active user cannot be deleted."}));
    EXPECT_EQ(Users.Count(), 5u);
    EXPECT_EQ(remove({u"x", u"USER=SYS"}), (TStringList{u"Error: Fixed.", u"User=Sys"}));
    EXPECT_EQ(remove({u"x", u"USER=NOPE"}), (TStringList{u"Error: Not found.", u"User=NOPE"}));
    EXPECT_TRUE(Db->Holders.Calls.empty());
    // A request that found a user before the delete may still read it; deleted users stay
    // allocated while their list lives (AddressSanitizer would report a freed one).
    const TUser* bob = Users.FindUser(u"bob");
    EXPECT_EQ(remove({u"x", u"USER=CID", u"USER=BOB,cid"}), (TStringList{u"OK"}));
    EXPECT_EQ(bob->Name(), u"bob");
    EXPECT_FALSE(bob->IsAdmin());
    EXPECT_EQ(Users.Count(), 3u);
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteUser bob cid"}));
    EXPECT_EQ(Db->DroppedSessions, (std::vector<std::string>{"bob", "cid"}));
    EXPECT_EQ(Users.FindUser(u"bob"), nullptr);
}

TEST_F(UserListTest, ListingsAndShows) {
    for (const char16_t* name : {u"anna", u"bob", u"hannah"})
        Run(&TUserList::CreateUser, {u"x", TString(u"USER=") + name, u"PASSWORD=p"});
    auto names = [&](TStringList input) {
        std::string records = RunRecords(&TUserList::ShowUsers, std::move(input));
        std::string out;
        for (size_t p = records.find("[\""); p != std::string::npos; p = records.find("[\"", p + 1))
            out += records.substr(p + 2, records.find('"', p + 2) - p - 2) + ";";
        return out;
    };
    EXPECT_EQ(names({u"x", u"MAXRECORDS=0"}), "anna;bob;hannah;Sys;SysTech;");
    EXPECT_EQ(names({u"x", u"FIND=%nn%", u"MAXRECORDS=1", u"SORT=USER.DESC"}), "hannah;");
    EXPECT_EQ(names({u"x", u"SORT=NUMBER.D", u"MAXRECORDS=2"}), "hannah;bob;");
    EXPECT_EQ(Run(&TUserList::ShowUsers, {u"x", u"SORT=AGE"}), (TStringList{u"Error: Invalid sort.", u"Sort=AGE"}));
    EXPECT_EQ(RunRecords(&TUserList::ShowUser, {u"x", u"USER=SYSTECH"}),
              "[[\"SysTech\",true,false,false,false,true,\"\",\"\",false,\"\"]]");
    EXPECT_EQ(Run(&TUserList::ShowUser, {u"x", u"USER=NOPE"}), (TStringList{u"Error: Not found.", u"User=NOPE"}));
}

TEST_F(UserListTest, FileRoundTrip) {
    TRole& role = AddRole(u"Planning", false);
    Run(&TUserList::CreateUser, {u"x", u"USER=ann", u"PASSWORD=p", u"ROLE=Planning", u"DOMAIN=CORP",
                                 u"INDIVIDUALLOG=TRUE", u"ACTIVE=FALSE", u"WORKSHEET=W"});
    Run(&TUserList::CreateUser, {u"x", u"USER=bob", u"PASSWORD=q", u"ADMIN=TRUE"});
    std::filesystem::create_directories(Dir / "Users");
    TTestDataCommand command;
    ASSERT_TRUE(Users.SaveFile(command.Output()));
    std::filesystem::rename(Dir / "Users" / "List.temp", Dir / "Users" / "List.tdat");

    test::TTestSecurityDatabase copy(Utf8ToStr(Dir.string()));
    auto role2 = std::make_unique<TRole>();
    role2->SetName(u"planning");
    copy.Roles().InsertIdentifier(std::move(role2));
    ASSERT_TRUE(copy.Users().LoadFile(command.Output())) << StrToUtf8(command.Output()[0]);
    ASSERT_EQ(copy.Users().Count(), 4u);
    TUser* ann = copy.Users().FindUser(u"ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Number(), 1000);
    EXPECT_EQ(ann->PasswordHash(), Users.FindUser(u"ann")->PasswordHash());
    EXPECT_EQ(ann->Domain(), u"CORP");
    EXPECT_EQ(ann->Worksheet(), u"W");
    EXPECT_TRUE(ann->IsInactive() && ann->IsIndividualLog());
    ASSERT_NE(ann->Role(), nullptr);
    EXPECT_EQ(ann->Role()->Name(), u"planning");
    EXPECT_EQ(ann->HistoryCount(), 1u);
    EXPECT_TRUE(copy.Users().FindUser(u"bob")->Options().Contains(IO::ioAdmin));
    EXPECT_EQ(copy.Users().FindUser(u"bob")->Number(), 1001);
    (void)role;
}

TEST_F(UserListTest, AHashReplacedAtLogonIsWrittenByTheNextSave) {
    Run(&TUserList::CreateUser, {u"x", u"USER=ann", u"PASSWORD=p"});
    TUser* ann = Users.FindUser(u"ann");
    ann->SetPasswordHash(Sha512PasswordHash(u"p", *ann));
    ASSERT_TRUE(CheckLogonPassword(ann, u"p"));
    std::filesystem::create_directories(Dir / "Users");
    TTestDataCommand command;
    ASSERT_TRUE(Users.SaveFile(command.Output()));
    std::filesystem::rename(Dir / "Users" / "List.temp", Dir / "Users" / "List.tdat");

    test::TTestSecurityDatabase copy(Utf8ToStr(Dir.string()));
    ASSERT_TRUE(copy.Users().LoadFile(command.Output())) << StrToUtf8(command.Output()[0]);
    TUser* loaded = copy.Users().FindUser(u"ann");
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->PasswordHash().starts_with(u"pbkdf2-sha512$1000$")) << StrToUtf8(loaded->PasswordHash());
    EXPECT_TRUE(CheckPassword(*loaded, u"p"));
}

TEST_F(UserListTest, OldFileVersions) {
    // Version 3 kept the scrambled password itself and no history; version 7 had no history yet.
    std::filesystem::create_directories(Dir / "Users");
    for (int32_t version : {3, 7}) {
        TString error;
        auto file = FileSystem().NewWritableFile(Utf8ToStr((Dir / "Users" / "List.tdat").string()), error);
        ASSERT_TRUE(file) << StrToUtf8(error);
        TFileWriter writer(*file);
        writer.WriteInteger(version);
        writer.WriteString(u"Users");
        writer.WriteInteger(int32_t(1));
        writer.WriteInteger(int32_t(1004));
        writer.WriteInteger(int32_t(3));
        writer.WriteString(u"User=old");
        writer.WriteString(version == 3 ? u"Password=" + ScrambleString(u"clear") : TString(u"Password=abc"));
        writer.WriteString(u"Unknown=1");
        writer.WriteString(u"End");
        ASSERT_TRUE(writer.Close());

        test::TTestSecurityDatabase db(Utf8ToStr(Dir.string()));
        TTestDataCommand command;
        ASSERT_TRUE(db.Users().LoadFile(command.Output())) << StrToUtf8(command.Output()[0]);
        TUser* old = db.Users().FindUser(u"old");
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->Number(), 1004);
        EXPECT_EQ(old->HistoryCount(), 0u);
        // The scrambled password of version 3 gets the older hash form, replaced at the next logon.
        EXPECT_EQ(old->PasswordHash(), version == 3 ? Sha512PasswordHash(u"clear", *old) : TString(u"abc"));
    }
}

}  // namespace
}  // namespace molvex

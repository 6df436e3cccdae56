/*
 * Exercises the user list of a security database: the two built-in users, the operations that
 * create, copy, edit and delete users, password changes, listings, and the list's file in its
 * present and older versions. Operations write refusals to the shared Output, which Answer and
 * Lines read and clear, so a step must be read before the next one writes. Effects outside the
 * list are checked through Db->Holders.Calls and Db->DroppedSessions, which keep growing through a
 * test. File tests save in one database, rename the result and load it in a second one on the same
 * directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "api/commands/Permission/AccountRuns.h"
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
    // The order of these names is the order of the values in a record, so the expected texts in
    // the tests depend on it: name, Active, Admin, Designer, Import, Fixed, Domain, Role,
    // IndividualLog, Worksheet.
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
    // Both references point into Db, so they are declared after it and are valid only as long as
    // it lives.
    TUserList& Users = Db->Users();
    TRoleList& Roles = Db->Roles();

    void TearDown() override { std::filesystem::remove_all(Dir); }

    // The answer of an operation that makes or changes a user: its record as the commands write it,
    // or the refusal's lines.
    THttpCommandStrings Output;
    std::string Answer(const TUser* user) {
        if (!user) return Lines();
        auto command = UserCommand({u"x"});
        // The record shows the user's own flags, not those it has through a role, so a change of
        // the stored bits becomes visible here.
        ShowAccount(*command, *user);
        return Records(*command);
    }
    // The lines an operation wrote, then cleared for the next.
    std::string Lines() {
        const std::string lines = test::Lines(Output);
        Output.Clear();
        return lines;
    }
    // Creates a user that a test needs as a starting point. The settings must be ones that
    // CreateUser accepts, since the result is dereferenced. Lines() is evaluated only when the
    // check fails, so Output is left as it is on success.
    TUser& Create(const TString& name, const TString& password, const TUserSettings& settings = {}) {
        TUser* user = Users.CreateUser(Output, name, password, settings);
        EXPECT_NE(user, nullptr) << Lines();
        return *user;
    }
    // Puts a role straight into the list instead of going through CreateRole, so an admin role
    // made here carries the ioAdmin bit alone and nothing is written to Output.
    TRole& AddRole(const TString& name, bool admin) {
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        if (admin) role->Options().Include(IO::ioAdmin);
        // The list takes over ownership. The returned reference is to the same object, so it can
        // be cast back to TRole.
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
    EXPECT_EQ(Answer(&Users.Sys()), "[[\"Sys\",true,true,true,true,true,\"\",\"\",false,\"\"]]");
    EXPECT_EQ(Answer(&Users.SysTech()), "[[\"SysTech\",true,false,false,false,true,\"\",\"\",false,\"\"]]");

    // The file of a list without own users: version 20, the section, 0 and "End".
    std::filesystem::create_directories(Dir / "Users");
    TTestDataCommand save;
    // The two built-in users count in the list but are not written: the file holds 0 entries
    // although Count() is 2.
    ASSERT_TRUE(Users.SaveFile(save.Output()));
    std::ifstream file(Dir / "Users" / "List.temp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // The literal is split so that the E of End is not taken as a further hex digit of \x03, and
    // 16 is passed because of the zero byte inside.
    EXPECT_EQ(bytes, std::string("\x02\x14\x06\x05Users\x02\x00\x06\x03"
                                 "End",
                                 16));
}

TEST_F(UserListTest, CreateUser) {
    AddRole(u"Planning", false);
    const std::optional<bool> yes = true, no = false;
    // The cases run in this order on one list. The name ann is refused twice before it is
    // accepted, which works only if a refused creation leaves no user behind.
    const struct {
        TString Name, Password;
        TUserSettings Settings;
        std::string Answer;
    } cases[] = {
        {u"sys", u"a", {}, "Error: User already exists.|User=sys"},
        {u"", u"a", {}, "Error: Empty User."},
        {u"a=b", u"a", {}, "Error: Char is reserved: = [ ]|User=a=b"},
        {u"ann", u"", {}, "Error: Password and domain are empty."},
        {u"ann", u"a", {.Role = u"Nope"}, "Error: Role not found.|Role=Nope"},
        {u"ann",
         u"secret",
         {.Account = {.Admin = yes, .Designer = no, .Worksheet = u"W"}, .IndividualLog = yes, .Role = u"planning"},
         "[[\"ann\",true,true,true,true,false,\"\",\"Planning\",true,\"W\"]]"},
        {u"bob",
         u"",
         {.Active = no, .Domain = u"CORP"},
         "[[\"bob\",false,false,false,false,false,\"CORP\",\"\",false,\"\"]]"},
    };
    // For ann, Designer is passed as no but Admin as yes, and the record shows Designer and Import
    // as true: at creation the admin flag wins. The role is passed as planning and shown as
    // Planning, the spelling of the role itself.
    for (const auto& c : cases) EXPECT_EQ(Answer(Users.CreateUser(Output, c.Name, c.Password, c.Settings)), c.Answer);
    TUser* ann = Users.FindUser(u"ANN");
    ASSERT_NE(ann, nullptr);
    // The first user of one's own gets 1000; the refused attempts before it used up no number.
    EXPECT_EQ(ann->Number(), 1000);
    EXPECT_TRUE(ann->PasswordHash().starts_with(u"pbkdf2-sha512$1000$"));
    EXPECT_TRUE(CheckPassword(*ann, u"secret"));
    ASSERT_EQ(ann->HistoryCount(), 1u);
    // The history lists the flags the user ended up with, not those asked for: Import is named
    // although the settings did not contain it.
    EXPECT_EQ(ann->History()[0].Action, u"Created (Admin,Designer,Import,IndividualLog,Role=Planning,Worksheet=W)");
    // A domain user gets a random password nobody knows.
    TUser* bob = Users.FindUser(u"bob");
    EXPECT_TRUE(bob->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_FALSE(VerifyPassword(u"", *bob, bob->PasswordHash()));
}

TEST_F(UserListTest, CopyUser) {
    TRole& role = AddRole(u"R", false);
    Create(u"ann", u"a", {.Account = {.Import = true, .Worksheet = u"W"}, .Role = u"R"});
    // Of the built-in users Sys is tried here and refused as a source. The name is found without
    // regard to case, and the refusal repeats it as it was typed.
    EXPECT_EQ(Answer(Users.CopyUser(Output, u"SYS", u"x", u"p")), "Error: User is not allowed.|User=SYS");
    EXPECT_EQ(Answer(Users.CopyUser(Output, u"NOBODY", u"x", u"p")), "Error: User not found.|User=NOBODY");
    EXPECT_EQ(Answer(Users.CopyUser(Output, u"ANN", u"Ann", u"p")), "Error: User already exists.|User=Ann");
    // The password is not taken over from the source user, so a copy without password and domain
    // is refused like a new user.
    EXPECT_EQ(Answer(Users.CopyUser(Output, u"ANN", u"cid", u"")), "Error: Password and domain are empty.");
    EXPECT_EQ(Answer(Users.CopyUser(Output, u"ANN", u"cid", u"p")),
              "[[\"cid\",true,false,false,true,false,\"\",\"R\",false,\"W\"]]");
    TUser* cid = Users.FindUser(u"cid");
    // Compared by address: the copy is linked to the very same role object, not to one with equal
    // content.
    EXPECT_EQ(cid->Role(), &role);
    EXPECT_TRUE(cid->PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(*cid, u"p"));
    ASSERT_EQ(cid->HistoryCount(), 1u);
    EXPECT_EQ(cid->History()[0].Action, u"Created/copied from 'ann' (Import,Role=R,Worksheet=W)");
    // Four refused copies came before the successful one, and only that one reached the holders,
    // with the stored names instead of the typed ones.
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"CopyUser ann cid"}));
}

TEST_F(UserListTest, EditUser) {
    AddRole(u"Boss", true);
    // The user gets no flags of its own here; it is admin only through Boss. The next edits depend
    // on this start.
    Create(u"ann", u"a", {.Role = u"Boss"});
    EXPECT_EQ(Answer(Users.EditUser(Output, u"NOPE", {})), "Error: Invalid user.|User=NOPE");
    EXPECT_EQ(Answer(Users.EditUser(Output, u"SYS", {})), "Error: User is fixed.|User=SYS");
    // Only the worksheet: the flags stay, but a member of an admin role gets own bits.
    EXPECT_EQ(Answer(Users.EditUser(Output, u"ANN", {.Account = {.Worksheet = u"Q"}})),
              "[[\"ann\",true,true,true,true,false,\"\",\"Boss\",false,\"Q\"]]");
    TUser* ann = Users.FindUser(u"ann");
    EXPECT_EQ(ann->History().back().Action, u"Worksheet=Q");
    EXPECT_TRUE(Db->Holders.Calls.empty());  // it was admin through its role already

    TUser& bob = Create(u"bob", u"b");
    // One call changes several things at once. Admin brings Designer and Import, the holders are
    // told that bob became admin, and setting Active to false drops the sessions of bob.
    EXPECT_EQ(Answer(Users.EditUser(Output, u"BOB",
                                    {.Account = {.Admin = true}, .Active = false, .Domain = u"D", .Role = u"boss"})),
              "[[\"bob\",false,true,true,true,false,\"D\",\"Boss\",false,\"\"]]");
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteAdminUser bob"}));
    EXPECT_EQ(Db->DroppedSessions, (std::vector<std::string>{"bob"}));
    std::vector<TString> actions;
    for (const THistory& h : bob.History()) actions.push_back(h.Action);
    // One edit writes a separate history entry for each change: after Created come six entries
    // from the single call above, in this fixed order.
    EXPECT_EQ(actions, (std::vector<TString>{u"Created", u"Admin added", u"Designer added", u"Domain=D",
                                             u"Import added", u"Deactivate", u"Role=Boss"}));
    // An empty role removes the membership, unlike a role that is left out, which changes nothing.
    // The flags stay true because they are the user's own bits by now.
    EXPECT_EQ(Answer(Users.EditUser(Output, u"BOB", {.Role = u""})),
              "[[\"bob\",false,true,true,true,false,\"D\",\"\",false,\"\"]]");
    EXPECT_EQ(bob.History().back().Action, u"Role=None");
    EXPECT_EQ(Answer(Users.EditUser(Output, u"BOB", {.Role = u"nope"})), "Error: Role not found.|Role=nope");
}

TEST_F(UserListTest, Passwords) {
    TUser& ann = Create(u"ann", u"old");
    // EditUserPassword finds the user by name and does not ask for the old password. A refusal
    // returns false and leaves its reason in Output.
    EXPECT_FALSE(Users.EditUserPassword(Output, u"ANN", u""));
    EXPECT_EQ(Lines(), "Error: Password is empty.");
    EXPECT_TRUE(Users.EditUserPassword(Output, u"ANN", u"mid"));
    EXPECT_EQ(Lines(), "OK");
    EXPECT_TRUE(ann.PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(ann, u"mid"));
    EXPECT_EQ(ann.History().back().Action, u"Password changed");

    // Edit Password works on the calling user.
    auto edit = [&](TCommandUser* caller, TStringView old, const TString& password) {
        Users.EditPassword(Output, caller, old, password);
        return Lines();
    };
    // Both passwords are unacceptable here, and the answer names the old one: it is checked before
    // the new one is looked at.
    EXPECT_EQ(edit(&ann, u"wrong", u""), "Error: Old password wrong.");
    EXPECT_EQ(edit(&ann, u"mid", u""), "Error: New password is empty.");
    EXPECT_EQ(edit(&ann, u"mid", u"new"), "OK");
    EXPECT_TRUE(ann.PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(ann, u"new"));
    // The old password of an older hash is accepted too, and the new one gets the new form.
    ann.SetPasswordHash(Sha512PasswordHash(u"older", ann));
    // The password new was valid until the hash was replaced; from then on only older matches.
    EXPECT_EQ(edit(&ann, u"new", u"n"), "Error: Old password wrong.");
    EXPECT_EQ(edit(&ann, u"older", u"newer"), "OK");
    EXPECT_TRUE(ann.PasswordHash().starts_with(u"pbkdf2-sha512$"));
    EXPECT_TRUE(CheckPassword(ann, u"newer"));
    // A null caller is answered with a refusal, so EditPassword can be called without a user.
    EXPECT_EQ(edit(nullptr, u"a", u"b"), "Error: Invalid user.");
    EXPECT_EQ(edit(&Users.Sys(), u"a", u"b"), "Error: User is fixed.");
}

TEST_F(UserListTest, DeleteUsers) {
    TUser& ann = Create(u"ann", u"p");
    TUser& bob = Create(u"bob", u"p");
    TUser& cid = Create(u"cid", u"p");
    // The whole request is refused because ann, the calling user, is among the users. Although bob
    // stands before her he is kept too: the count stays 5, two built-in users and three created
    // ones, and the holders hear nothing.
    EXPECT_EQ(Users.DeleteUsers(Output, {&bob, &ann}, &ann), std::nullopt);
    EXPECT_EQ(Lines(), "Error: Active user cannot be deleted.");
    EXPECT_EQ(Users.Count(), 5u);
    EXPECT_TRUE(Db->Holders.Calls.empty());
    // A request that found a user before the delete may still read it; deleted users stay
    // allocated while their list lives (AddressSanitizer would report a freed one).
    EXPECT_EQ(Users.DeleteUsers(Output, {&bob, &cid}, &ann), 2);
    EXPECT_EQ(Lines(), "");
    EXPECT_EQ(bob.Name(), u"bob");
    EXPECT_FALSE(bob.IsAdmin());
    EXPECT_EQ(Users.Count(), 3u);
    EXPECT_EQ(Db->Holders.Calls, (std::vector<std::string>{"DeleteUser bob cid"}));
    EXPECT_EQ(Db->DroppedSessions, (std::vector<std::string>{"bob", "cid"}));
    EXPECT_EQ(Users.FindUser(u"bob"), nullptr);
}

TEST_F(UserListTest, Listings) {
    for (const char16_t* name : {u"anna", u"bob", u"hannah"}) Create(name, u"p");
    // Runs a listing and returns the names of the shown users, each followed by a semicolon, or
    // the refusal's lines joined by a bar.
    auto names = [&](TStringList input) {
        auto command = UserCommand(std::move(input));
        Users.ShowObjects(*command, u"guard",
                          [&](TIdentifier& user) { WriteAccountRecord(*command, static_cast<TUser&>(user)); });
        // The first output line is OK for a listing that worked; with anything else there are no
        // records to read.
        if (command->Output()[0] != u"OK")
            return StrToUtf8(StrJoin(command->Output().Lines(), u"|", false, false, false));
        const std::string records = Records(*command);
        std::string out;
        // A record starts with a bracket and a quote, and the name runs to the next quote. For
        // ["bob",true the start p is 0 and the closing quote is at 5, so the length is 5 - 0 - 2 =
        // 3.
        for (size_t p = records.find("[\""); p != std::string::npos; p = records.find("[\"", p + 1))
            out += records.substr(p + 2, records.find('"', p + 2) - p - 2) + ";";
        return out;
    };
    // MAXRECORDS=0 sets no limit, so all five users come. The order ignores case: by character
    // code Sys would come before anna.
    EXPECT_EQ(names({u"x", u"MAXRECORDS=0"}), "anna;bob;hannah;Sys;SysTech;");
    // The pattern matches anna and hannah. Sorting comes before the limit, so the one record left
    // is the last name, hannah.
    EXPECT_EQ(names({u"x", u"FIND=%nn%", u"MAXRECORDS=1", u"SORT=USER.DESC"}), "hannah;");
    // The numbers follow the order of creation, so descending by number gives hannah, then bob,
    // and the limit of 2 cuts off the rest.
    EXPECT_EQ(names({u"x", u"SORT=NUMBER.D", u"MAXRECORDS=2"}), "hannah;bob;");
    EXPECT_EQ(names({u"x", u"SORT=AGE"}), "Error: Invalid sort.|Sort=AGE");
}

TEST_F(UserListTest, FileRoundTrip) {
    TRole& role = AddRole(u"Planning", false);
    Create(u"ann", u"p",
           {.Account = {.Worksheet = u"W"},
            .Active = false,
            .IndividualLog = true,
            .Domain = u"CORP",
            .Role = u"Planning"});
    Create(u"bob", u"q", {.Account = {.Admin = true}});
    std::filesystem::create_directories(Dir / "Users");
    TTestDataCommand command;
    ASSERT_TRUE(Users.SaveFile(command.Output()));
    std::filesystem::rename(Dir / "Users" / "List.temp", Dir / "Users" / "List.tdat");

    test::TTestSecurityDatabase copy(Utf8ToStr(Dir.string()));
    auto role2 = std::make_unique<TRole>();
    // The second database gets its own role, spelled in lower case, before the users are loaded.
    // The file names a user's role by text, so ann must end up with this object, found without
    // regard to case.
    role2->SetName(u"planning");
    copy.Roles().InsertIdentifier(std::move(role2));
    ASSERT_TRUE(copy.Users().LoadFile(command.Output())) << StrToUtf8(command.Output()[0]);
    // Two users come from the file, and two are the built-in ones that the new database already
    // had.
    ASSERT_EQ(copy.Users().Count(), 4u);
    TUser* ann = copy.Users().FindUser(u"ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Number(), 1000);
    // The hash is stored and read back as text, so the password keeps working without being known
    // to the load.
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
    TUser* ann = &Create(u"ann", u"p");
    // Sets a hash of the older form, so that the logon below has something to replace.
    ann->SetPasswordHash(Sha512PasswordHash(u"p", *ann));
    // A successful logon check replaces the hash in the user object itself. SaveFile writes from
    // that object, so the new form reaches the file without any edit of the user.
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
        // The values must be written in the order in which the load reads them: version, section,
        // number of users, then for each user its number, the count of its lines and the lines,
        // and finally End.
        writer.WriteInteger(version);
        writer.WriteString(u"Users");
        writer.WriteInteger(int32_t(1));
        writer.WriteInteger(int32_t(1004));
        writer.WriteInteger(int32_t(3));
        writer.WriteString(u"User=old");
        writer.WriteString(version == 3 ? u"Password=" + ScrambleString(u"clear") : TString(u"Password=abc"));
        // A key that the load does not know is skipped, but it still counts among the 3 lines
        // announced above.
        writer.WriteString(u"Unknown=1");
        writer.WriteString(u"End");
        // The file has to be closed before the load, so that everything written is on disk.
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

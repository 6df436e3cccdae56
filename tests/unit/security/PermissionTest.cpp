/*
 * Tests permission values and the role and user lists that store them, in memory and through an
 * object file. The fixture gives both lists one owner and one test database, whose roles and users
 * must be inserted before a list can hold an entry for them. Tests then set, copy or delete
 * entries and compare the whole list as text, or ask for a right. The file fixture adds a save and
 * a load around the same lists: entries are written as number and text, and looked up again in the
 * database when read, with the parser passed in deciding what a text means.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "security/ItemPermissionOwner.h"
#include "security/RolePermissionList.h"
#include "security/UserPermissionList.h"
#include "security/UtilPermission.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"
#include "support/TestSecurityDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using P = TPermission;
using IO = TIdentifierOption;

// ---- Permission values ---------------------------------------------------------------------

TEST(Permission, NamesAndParsing) {
    EXPECT_EQ(PermissionName(P::pmNone), u"None");
    EXPECT_EQ(PermissionName(P::pmRead), u"Read");
    EXPECT_EQ(PermissionName(P::pmWrite), u"Write");
    EXPECT_EQ(PermissionName(P::pmRun), u"Run");
    // An invalid value has the same name as no permission, so a name alone cannot tell the two
    // apart.
    EXPECT_EQ(PermissionName(P::pmInvalid), u"None");

    struct TCase {
        const char16_t* Text;
        P ReadWrite;
        P Run;
    };
    // Case and surrounding blanks do not matter, but the whole word must match: "Reader" is not
    // Read. "None" is the one text both parsers accept; a right of the other kind gives pmInvalid,
    // not pmNone.
    const TCase cases[] = {
        {u"None", P::pmNone, P::pmNone},         {u"Read", P::pmRead, P::pmInvalid},
        {u"Write", P::pmWrite, P::pmInvalid},    {u" write ", P::pmWrite, P::pmInvalid},
        {u"WRITE", P::pmWrite, P::pmInvalid},    {u"Run", P::pmInvalid, P::pmRun},
        {u" rUN ", P::pmInvalid, P::pmRun},      {u"", P::pmInvalid, P::pmInvalid},
        {u"Reader", P::pmInvalid, P::pmInvalid},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Text));
        EXPECT_EQ(ParseReadWritePermission(c.Text), c.ReadWrite);
        EXPECT_EQ(ParseRunPermission(c.Text), c.Run);
    }
}

TEST(Permission, TheHigherOfRoleAndUserCounts) {
    struct TCase {
        P Role, User;
        bool Read, Write;
        const char16_t* Name;
    };
    // The order of the two sides makes no difference: Read with Write gives Write either way
    // round. Run and invalid values add nothing to reading or writing, so Run with Invalid is
    // named "None".
    const TCase cases[] = {
        {P::pmNone, P::pmNone, false, false, u"None"},   {P::pmInvalid, P::pmNone, false, false, u"None"},
        {P::pmRead, P::pmNone, true, false, u"Read"},    {P::pmNone, P::pmRead, true, false, u"Read"},
        {P::pmRead, P::pmWrite, true, true, u"Write"},   {P::pmWrite, P::pmRead, true, true, u"Write"},
        {P::pmRun, P::pmInvalid, false, false, u"None"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StrToUtf8(c.Name));
        EXPECT_EQ(HasReadPermission(c.Role, c.User), c.Read);
        EXPECT_EQ(HasWritePermission(c.Role, c.User), c.Write);
        EXPECT_EQ(ReadWritePermissionName(c.Role, c.User), c.Name);
    }
    EXPECT_TRUE(HasRunPermission(P::pmNone, P::pmRun));
    EXPECT_TRUE(HasRunPermission(P::pmRun, P::pmInvalid));
    // Write is no stronger form of Run: even with Write and Read on the two sides there is no
    // right to run.
    EXPECT_FALSE(HasRunPermission(P::pmWrite, P::pmRead));
    EXPECT_EQ(RunPermissionName(P::pmRun, P::pmNone), u"Run");
    EXPECT_EQ(RunPermissionName(P::pmWrite, P::pmNone), u"None");
    // The maximum comes out as pmNone even when one side is pmInvalid, so callers get a plain "no
    // right".
    EXPECT_EQ(MaxRunPermission(P::pmInvalid, P::pmNone), P::pmNone);
}

// ---- Object permission lists ---------------------------------------------------------------

// Records what the lists ask of a dimension whose items carry permissions.
class TRecordingItemOwner : public TItemPermissionOwner {
public:
    // One string per call, such as "roles Admins Staff", so a test sees the number of calls, their
    // order and the objects passed in each.
    std::vector<std::string> Calls;
    void DeleteItemRolePermissions(const TRoleArray& roles) override { Add("roles", roles); }
    void DeleteItemUserPermissions(const TUserArray& users) override { Add("users", users); }

private:
    template <typename T>
    void Add(const char* what, const std::vector<T*>& objects) {
        std::string call = what;
        for (const T* o : objects) call += " " + StrToUtf8(o->Name());
        Calls.push_back(call);
    }
};

// "number:permission" per entry in list order; pmInvalid shows as "Invalid".
template <typename TList>
std::string Entries(const TList& list) {
    std::string text;
    for (const auto& entry : list.List()) {
        // Role and user entries name their object in different members, so the branch must be
        // chosen at compile time; a plain if would not compile for either list.
        const TIdentifier* who = nullptr;
        if constexpr (std::is_same_v<TList, TRolePermissionList>)
            who = entry.Role;
        else
            who = entry.User;
        if (!text.empty()) text += " ";
        // PermissionName gives "None" for pmInvalid as well, so the invalid case is spelled out
        // here; otherwise a test could not see that an unreadable entry was kept.
        text += std::to_string(who->Number()) + ":" +
                (entry.Permission == P::pmInvalid ? "Invalid" : StrToUtf8(PermissionName(entry.Permission)));
    }
    return text;
}

class PermissionList : public ::testing::Test {
protected:
    // The database takes ownership and numbers the role on insertion, from 1000 upwards in the
    // order of the calls. Tests rely on that order when they compare entry texts. The returned
    // reference points at the role the database holds.
    TRole& AddRole(const char16_t* name, bool admin = false) {
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        if (admin) role->Options().Include(IO::ioAdmin);
        return static_cast<TRole&>(Database.Roles().InsertIdentifier(std::move(role)));
    }
    // Users are numbered from 1000 independently of roles, so a role and a user in one test can
    // share a number. Without a role the user's Role() is null.
    TUser& AddUser(const char16_t* name, TRole* role = nullptr) {
        auto user = std::make_unique<TUser>();
        user->SetName(name);
        user->SetRole(role);
        return static_cast<TUser&>(Database.Users().InsertIdentifier(std::move(user)));
    }

    // The lists below are built from Owner and Database, so these two must be declared first:
    // members are constructed in declaration order and destroyed in reverse.
    test::TTestSecurityDatabase Database;
    TIdentifier Owner;
    TRolePermissionList Roles{Owner, Database};
    TUserPermissionList Users{Owner, Database};
};

TEST_F(PermissionList, SetKeepsEntriesSortedAndDropsNone) {
    TRole& a = AddRole(u"A");  // 1000
    TRole& b = AddRole(u"B");  // 1001
    TRole& c = AddRole(u"C");  // 1002
    // Setting None where no entry exists must not create one.
    Roles.SetPermission({&b}, P::pmNone);
    EXPECT_EQ(Roles.Count(), 0u);

    // Passed as 1002, 1000 but stored by number, so the result does not depend on the order of the
    // argument.
    Roles.SetPermission({&c, &a}, P::pmRead);
    EXPECT_EQ(Entries(Roles), "1000:Read 1002:Read");
    // Starts at a value no search here returns, which shows that FindRole sets it even when it
    // finds nothing. For the missing 1001 it gives 1, the place between 1000 and 1002 where the
    // entry would go; for null it gives -1.
    int index = 7;
    EXPECT_FALSE(Roles.FindRole(&b, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(Roles.FindRole(nullptr, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(Roles.FindRole(&c), 1);
    ASSERT_NE(Roles.FindRolePermission(&a), nullptr);
    EXPECT_EQ(Roles.FindRolePermission(&b), nullptr);

    // One call inserts between two entries, the next changes an existing entry in place; neither
    // may leave a duplicate.
    Roles.SetPermission({&b}, P::pmWrite);
    Roles.SetPermission({&a}, P::pmWrite);
    EXPECT_EQ(Entries(Roles), "1000:Write 1001:Write 1002:Read");
    EXPECT_EQ(Roles.ReadWritePermission(&c), P::pmRead);
    EXPECT_EQ(Roles.PermissionReadWriteName(&b), u"Write");
    EXPECT_EQ(Roles.ReadWritePermission(nullptr), P::pmNone);

    // None removes existing entries instead of storing them as "None".
    Roles.SetPermission({&a, &b, &c}, P::pmNone);
    EXPECT_EQ(Roles.Count(), 0u);

    TUser& u = AddUser(u"U");
    Users.SetPermission({&u}, P::pmRead);
    Users.SetPermission({&u}, P::pmNone);
    EXPECT_EQ(Users.Count(), 0u);
}

TEST_F(PermissionList, AdminsStoreNothingButHaveEveryRight) {
    TRole& admins = AddRole(u"Admins", true);
    // Three ways to be an administrator: through the role, through the user's own option, and as
    // the built-in Sys.
    TUser& member = AddUser(u"Member", &admins);
    TUser& ownAdmin = AddUser(u"Own");
    ownAdmin.Options().Include(IO::ioAdmin);
    TUser& sys = Database.Users().Sys();

    Roles.SetPermission({&admins}, P::pmRead);
    Users.SetPermission({&member, &ownAdmin, &sys}, P::pmRead);
    EXPECT_EQ(Roles.Count(), 0u);
    EXPECT_EQ(Users.Count(), 0u);

    // The names show what an admin role amounts to, although the list holds no entry for it.
    EXPECT_EQ(Roles.PermissionReadWriteName(&admins), u"Write");
    EXPECT_EQ(Roles.PermissionRunName(&admins), u"Run");
    // The role side leaves the admin flag to the user side.
    EXPECT_EQ(Roles.ReadWritePermission(&admins), P::pmNone);
    // No entry was stored for these users, so the rights can only come from their admin status,
    // not from the Read passed above.
    for (TUser* user : {&member, &ownAdmin, &sys}) {
        SCOPED_TRACE(StrToUtf8(user->Name()));
        EXPECT_EQ(Users.ReadWritePermission(*user), P::pmWrite);
        EXPECT_EQ(Users.RunPermission(*user), P::pmRun);
        EXPECT_EQ(Users.PermissionReadWriteName(*user), u"Write");
        EXPECT_EQ(Users.PermissionRunName(*user), u"Run");
    }
}

TEST_F(PermissionList, EffectiveRightIsTheHigherOfRoleAndUser) {
    TRole& readers = AddRole(u"Readers");
    TUser& writer = AddUser(u"Writer", &readers);
    TUser& nobody = AddUser(u"Nobody");
    Roles.SetPermission({&readers}, P::pmRead);
    Users.SetPermission({&writer}, P::pmWrite);

    // Each list answers for its own side only; the caller combines the two. Here Read from the
    // role and Write from the user give Write.
    const P role = Roles.ReadWritePermission(writer.Role());
    const P user = Users.ReadWritePermission(writer);
    EXPECT_TRUE(HasWritePermission(role, user));
    EXPECT_EQ(ReadWritePermissionName(role, user), u"Write");

    // This user has no role, so a null pointer goes to the role list, which must answer with no
    // right.
    const P noRole = Roles.ReadWritePermission(nobody.Role());
    const P noUser = Users.ReadWritePermission(nobody);
    EXPECT_FALSE(HasReadPermission(noRole, noUser));
    EXPECT_EQ(ReadWritePermissionName(noRole, noUser), u"None");
    EXPECT_EQ(Users.PermissionReadWriteName(nobody), u"None");

    // A run entry is no read/write right and the other way round.
    Users.SetPermission({&nobody}, P::pmRun);
    EXPECT_EQ(Users.ReadWritePermission(nobody), P::pmNone);
    EXPECT_EQ(Users.RunPermission(nobody), P::pmRun);
    EXPECT_EQ(Users.RunPermission(writer), P::pmNone);
}

// Copying goes from the first argument to the second. A source without an entry leaves the target
// alone instead of clearing it.
TEST_F(PermissionList, CopyAndDelete) {
    TRole& a = AddRole(u"A");
    TRole& b = AddRole(u"B");
    TRole& c = AddRole(u"C");
    TRole& d = AddRole(u"D");
    Roles.SetPermission({&c}, P::pmWrite);
    Roles.SetPermission({&d}, P::pmRead);

    Roles.CopyRole(a, d);  // a has no entry: d keeps its own
    EXPECT_EQ(Entries(Roles), "1002:Write 1003:Read");
    // The first copy overwrites the Read of 1003 with Write, the second creates an entry for 1000,
    // which had none.
    Roles.CopyRole(c, d);
    Roles.CopyRole(c, a);
    EXPECT_EQ(Entries(Roles), "1000:Write 1002:Write 1003:Write");

    Roles.DeleteRole(b);  // no entry
    // Several roles go in one call; removing 1000 must not make the list miss 1003 after the
    // positions have shifted.
    Roles.DeleteRole(TRoleArray{&a, &d});
    EXPECT_EQ(Entries(Roles), "1002:Write");
    Roles.DeleteIndex(0);
    EXPECT_EQ(Roles.Count(), 0u);

    TUser& x = AddUser(u"X");
    TUser& y = AddUser(u"Y");
    TUser& z = AddUser(u"Z");
    Users.SetPermission({&z}, P::pmRead);
    Users.CopyUser(x, z);
    Users.CopyUser(z, x);
    EXPECT_EQ(Entries(Users), "1000:Read 1002:Read");
    // Y has no entry and is passed over, while X next to it is still removed.
    Users.DeleteUser(TUserArray{&x, &y});
    EXPECT_EQ(Entries(Users), "1002:Read");
}

TEST_F(PermissionList, WriteOnAnObjectWithItemsDropsTheItemPermissions) {
    TRecordingItemOwner dimension;
    // These lists get the item owner as a third argument; those of the fixture have none and so
    // nobody to notify.
    TRolePermissionList roles(Owner, Database, &dimension);
    TUserPermissionList users(Owner, Database, &dimension);
    TRole& admins = AddRole(u"Admins", true);
    TRole& staff = AddRole(u"Staff");
    TUser& anna = AddUser(u"Anna");

    roles.SetPermission({&staff}, P::pmRead);
    users.SetPermission({&anna}, P::pmRead);
    // Read on the object leaves the item permissions in place; only the Write below drops them.
    EXPECT_TRUE(dimension.Calls.empty());

    roles.SetPermission({&admins, &staff}, P::pmWrite);
    users.SetPermission({&anna}, P::pmWrite);
    // Admins is reported to the owner although no entry is stored for it, so the notice covers the
    // roles as passed, not just those the list keeps. One SetPermission makes one call, with the
    // roles in the order given.
    EXPECT_EQ(dimension.Calls, (std::vector<std::string>{"roles Admins Staff", "users Anna"}));
    EXPECT_EQ(Entries(roles), "1001:Write");
}

// ---- The two file sections -----------------------------------------------------------------

class PermissionFile : public PermissionList {
protected:
    // A new directory per test, so no test reads a file that another one left behind.
    void SetUp() override { FDirectory = test::MakeTempDir("permission"); }
    void TearDown() override { fs::remove_all(FDirectory); }

    TString Path() const { return Utf8ToStr((FDirectory / "1000.tdat").string()); }

    bool Save(const TObjectFileSectionWriter& write) {
        test::TTestDataCommand command;
        return SaveObjectFile(command.Output(), Path(), nullptr, write);
    }

    // Reads both sections (the user section also under its older name) into the lists.
    bool Load(TRolePermissionList& roles, TUserPermissionList& users, TPermissionParser parse) {
        test::TTestDataCommand command;
        // The callback is asked by section name and returns whether the section was read; false,
        // for an unknown name or a failed section, is the way a load is made to fail.
        return LoadObjectFile(command.Output(), Path(), nullptr,
                              [&](TFileReader& reader, int32_t, const TString& section) {
                                  if (section == kRolePermissionsSection) return roles.LoadSection(reader, parse);
                                  if (section == kUserPermissionsSection || section == kOldUserPermissionsSection)
                                      return users.LoadSection(reader, parse);
                                  return false;
                              });
    }

private:
    fs::path FDirectory;
};

TEST_F(PermissionFile, RoundTrip) {
    TRole& a = AddRole(u"A");
    TRole& b = AddRole(u"B");
    TUser& x = AddUser(u"X");
    TUser& y = AddUser(u"Y");
    // Set in descending order, so the ascending result after loading also shows the sorting.
    Roles.SetPermission({&b}, P::pmWrite);
    Roles.SetPermission({&a}, P::pmRead);
    Users.SetPermission({&y}, P::pmRead);
    Users.SetPermission({&x}, P::pmWrite);
    ASSERT_TRUE(Save([&](TFileWriter& writer) {
        Roles.SaveSection(writer);
        Users.SaveSection(writer);
    }));

    // Fresh lists on the same database: the entries can only come from the file, while the numbers
    // still resolve to the same role and user objects.
    TRolePermissionList roles(Owner, Database);
    TUserPermissionList users(Owner, Database);
    ASSERT_TRUE(Load(roles, users, ParseReadWritePermission));
    EXPECT_EQ(Entries(roles), "1000:Read 1001:Write");
    EXPECT_EQ(Entries(users), "1000:Write 1001:Read");
    // Compares addresses: the loaded entry must point at the database's own role, not at a copy
    // with the same number.
    EXPECT_EQ(roles.FindRolePermission(&a)->Role, &a);
    EXPECT_EQ(users.PermissionReadWriteName(y), u"Read");
}

TEST_F(PermissionFile, LoadDropsMissingObjectsAndSorts) {
    AddRole(u"A");  // 1000
    AddRole(u"B");  // 1001
    AddRole(u"C");  // 1002
    AddUser(u"X");  // 1000
    AddUser(u"Y");  // 1001
    ASSERT_TRUE(Save([](TFileWriter& writer) {
        writer.WriteString(u"RolePermissions");
        // The count covers all entries that follow, also those dropped on loading; the reader
        // needs it to find where the section ends.
        writer.WriteInteger(int32_t{5});
        // Spelling out the first pair fixes the element type, so the others can be written as bare
        // braces.
        for (auto [number, text] : {std::pair{1002, u"Write"},
                                    {4711, u"Read"},  // no such role
                                    {1000, u" read "},
                                    {1002, u"Read"},  // the same role again: the later entry counts
                                    {-3, u"Write"}}) {
            writer.WriteInteger(int32_t{number});
            writer.WriteString(text);
        }
        // The older name of the user section.
        writer.WriteString(u"Permissions");
        writer.WriteInteger(int32_t{3});
        for (auto [number, text] : {std::pair{1001, u"Write"}, {4712, u"Write"}, {1000, u"Everything"}}) {
            writer.WriteInteger(int32_t{number});
            writer.WriteString(text);
        }
    }));
    ASSERT_TRUE(Load(Roles, Users, ParseReadWritePermission));
    // Of five entries two remain: 4711 and -3 match no role, and 1002 appears twice, first with
    // Write and then with Read, so Read stands.
    EXPECT_EQ(Entries(Roles), "1000:Read 1002:Read");
    // An unknown user loses the entry, but an unknown text does not: "Everything" stays in the
    // list as Invalid.
    EXPECT_EQ(Entries(Users), "1000:Invalid 1001:Write");
    // An entry that did not parse is no right.
    EXPECT_EQ(Users.ReadWritePermission(static_cast<TUser&>(*Database.Users().FindIdentifier(1000))), P::pmNone);
}

TEST_F(PermissionFile, RunObjectsParseRunTexts) {
    TRole& a = AddRole(u"A");
    TRole& b = AddRole(u"B");
    ASSERT_TRUE(Save([](TFileWriter& writer) {
        writer.WriteString(u"RolePermissions");
        writer.WriteInteger(int32_t{2});
        writer.WriteInteger(int32_t{1000});
        writer.WriteString(u"Run");
        writer.WriteInteger(int32_t{1001});
        // A valid permission text, but not for an object that is run, so the run parser makes it
        // pmInvalid.
        writer.WriteString(u"Read");
        writer.WriteString(u"UserPermissions");
        // A section with no entries is still complete and must load.
        writer.WriteInteger(int32_t{0});
    }));
    ASSERT_TRUE(Load(Roles, Users, ParseRunPermission));
    EXPECT_EQ(Entries(Roles), "1000:Run 1001:Invalid");
    EXPECT_EQ(Roles.RunPermission(&a), P::pmRun);
    EXPECT_EQ(Roles.RunPermission(&b), P::pmNone);
    EXPECT_EQ(Roles.PermissionRunName(&b), u"None");
}

TEST_F(PermissionFile, BrokenSectionsFailTheLoad) {
    // The role must exist, or the one entry written would be dropped and the check of what remains
    // would show nothing.
    AddRole(u"A");
    // Two entries announced, one written: the second read meets the end marker.
    ASSERT_TRUE(Save([](TFileWriter& writer) {
        writer.WriteString(u"RolePermissions");
        writer.WriteInteger(int32_t{2});
        writer.WriteInteger(int32_t{1000});
        writer.WriteString(u"Write");
    }));
    EXPECT_FALSE(Load(Roles, Users, ParseReadWritePermission));
    // A failed load does not roll the list back, so a caller must not take the list's contents as
    // proof that loading worked.
    EXPECT_EQ(Entries(Roles), "1000:Write");  // what was read before stays

    // A new list, because Roles still holds the entry from the first half and its count would not
    // be zero.
    TRolePermissionList roles(Owner, Database);
    ASSERT_TRUE(Save([](TFileWriter& writer) {
        writer.WriteString(u"RolePermissions");
        // A negative count must fail the load and not pass for an empty section.
        writer.WriteInteger(int32_t{-1});
    }));
    EXPECT_FALSE(Load(roles, Users, ParseReadWritePermission));
    EXPECT_EQ(roles.Count(), 0u);
}

}  // namespace
}  // namespace molvex

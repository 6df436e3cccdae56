#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "api/commands/Permission/AccountRuns.h"
#include "database/Database.h"
#include "model/dimensions/ItemPermission.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "support/PasswordSettings.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

using test::Answer;
using test::Rows;
using L = TDimensionList;

// Region's items North, South, East, West and Mid; the tree Sales holds Europe (North, South) and
// East under its top. Ann belongs to the role Planners; Bob has no role; Boss is an administrator.
class ItemPermissionTest : public test::TreeTest {
protected:
    ItemPermissionTest() : TreeTest("ItemPermissionTest") {
        AddItems({u"North", u"South", u"East", u"West", u"Mid"});
        CreateTree({u"Tree=Sales"});
        CreateSum(u"Sales", u"Top", u"Europe");
        CreateItems(u"Sales", u"Europe", u"North,South");
        CreateItems(u"Sales", u"Top", u"East");
        // The dimension commands need the read right; a Write would lift every restriction.
        Region.RolePermissions()->SetPermission({&Planners}, TPermission::pmRead);
        Region.UserPermissions()->SetPermission({&Bob}, TPermission::pmRead);
    }

    // The names of "Show Items" as the user sees them.
    std::string Visible(TUser& user) {
        auto command = Db.Command({u"Dimension=Region"}, test::ItemFields(), &user);
        Region.Items().ShowItems(*command);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        return Rows(*command, {0});
    }
    // A setter of the administrator Sys, run as its API command runs it, on Region unless the input
    // names another dimension first.
    std::string Admin(test::TDeclared declared, TStringList input, const test::TFieldList& fields = {}) {
        if (input.empty() || !input.front().starts_with(u"Dimension="))
            input.insert(input.begin(), u"Dimension=Region");
        auto command = Db.Command(std::move(input), fields);
        declared().RunDatabase(*Db.Database, *command);
        return Answer(*command);
    }
    // "Tree/Item" of every record of "Show Item User Permissions" (or the role form) for one holder.
    std::string Sources(bool role, const char16_t* holder) {
        test::TFieldList fields{{role ? u"Role" : u"User", TFieldKind::fkString},
                                {u"Tree", TFieldKind::fkString},
                                {u"Item", TFieldKind::fkString}};
        for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
        auto command = Db.Command({u"Dimension=Region", TString(role ? u"Role=" : u"User=") + holder}, fields);
        (role ? ShowItemRolePermissionsDeclaration : ShowItemUserPermissionsDeclaration)().RunDatabase(*Db.Database,
                                                                                                       *command);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        std::string out;
        const boost::json::value records = boost::json::parse(test::Records(*command));
        for (const boost::json::value& record : records.as_array())
            out += (out.empty() ? "" : "|") + test::Cell(record.as_array().at(1)) + "/" +
                   test::Cell(record.as_array().at(2));
        return out;
    }
    std::string Run(TDimensionList& list, void (L::*operation)(TDataCommand&), TUser& user, TStringList input,
                    const test::TFieldList& fields) {
        auto command = Db.Command(std::move(input), fields, &user);
        (list.*operation)(*command);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        return Rows(*command, {0, 1, 2});
    }
    // A tree listing of the user, as its API command runs it.
    std::string Run(TDimensionList& list, test::TDeclared operation, TUser& user, TStringList input,
                    const test::TFieldList& fields) {
        auto command = Db.Command(std::move(input), fields, &user);
        test::RunTrees(list, operation, *command, false);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        return Rows(*command, {0, 1, 2});
    }

    TRole& Planners = Db.AddRole(u"Planners");
    TUser& Ann = Db.AddUser(u"Ann", &Planners);
    TUser& Bob = Db.AddUser(u"Bob");
    TUser& Boss = Db.AddUser(u"Boss", nullptr, true);
};

// The user's entry and the role's are united; administrators see everything and get no entry.
TEST_F(ItemPermissionTest, UserAndRoleEntriesAreUnitedAndAdminsSeeEverything) {
    const std::string all = "East|Mid|North|South|West";
    EXPECT_EQ(Visible(Ann), all);
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann,Bob,Boss,Sys", u"Item=North"}), "OK");
    EXPECT_EQ(Visible(Ann), "North");
    EXPECT_EQ(Visible(Bob), "North");
    EXPECT_EQ(Visible(Boss), all);
    EXPECT_EQ(Region.Items().UserPermissions().Count(), 2u);
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Item=East,Mid"}), "OK");
    EXPECT_EQ(Visible(Ann), "East|Mid|North");
    EXPECT_EQ(Visible(Bob), "North");
    // A member of an admin role is an administrator too.
    Planners.Options().Include(TIdentifierOption::ioAdmin);
    EXPECT_EQ(Visible(Ann), all);
    Planners.Options().Exclude(TIdentifierOption::ioAdmin);

    // The role's entry alone restricts a user without an own entry.
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann"}), "OK");
    EXPECT_EQ(Visible(Ann), "East|Mid");
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Tree=", u"Item="}), "OK");
    EXPECT_EQ(Visible(Ann), all);
    EXPECT_EQ(Sources(true, u"Planners"), "");
    EXPECT_EQ(Region.Items().RolePermissions().Count(), 0u);
}

// A tree named alone stands for its top; a sum keeps following its tree, whatever changes in it.
TEST_F(ItemPermissionTest, TreeSourcesFollowTheirTree) {
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Tree=[Sales].[europe]", u"Item=Mid"}), "OK");
    EXPECT_EQ(Visible(Ann), "Mid|North|South");
    EXPECT_EQ(Sources(false, u"Ann"), "Sales/Europe|/Mid");

    // An item placed under the sum becomes visible; one taken out of the tree disappears.
    CreateItems(u"Sales", u"Europe", u"West");
    EXPECT_EQ(Visible(Ann), "Mid|North|South|West");
    Ok(&DeleteTreeItemDeclaration, {u"Tree=Sales", u"Item=South"});
    EXPECT_EQ(Visible(Ann), "Mid|North|West");
    // A sum moved under the source sum brings its items along.
    CreateSum(u"Sales", u"Top", u"Other");
    CreateItems(u"Sales", u"Other", u"East");
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Other", u"Parent=Europe"});
    EXPECT_EQ(Visible(Ann), "East|Mid|North|West");
    // A renamed sum stays the source.
    Ok(&EditTreeSumDeclaration, {u"Tree=Sales", u"Sum=Europe", u"Name=Continent"});
    EXPECT_EQ(Sources(false, u"Ann"), "Sales/Continent|/Mid");
    EXPECT_EQ(Visible(Ann), "East|Mid|North|West");

    // The top: every item of the tree, also one the tree takes later.
    Ok(&TTreeList::EditTree, {u"Tree=Sales", u"AddNewItems=True"});
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Tree=Sales"}), "OK");
    EXPECT_EQ(Sources(true, u"Planners"), "Sales/<Top>");
    EXPECT_EQ(Visible(Ann), "East|Mid|North|West");
    AddItems({u"Late"});
    EXPECT_EQ(Visible(Ann), "East|Late|Mid|North|West");

    // A deleted sum leaves its entry: what it gave is gone, the rest stays.
    Ok(&DeleteTreeSumDeclaration, {u"Tree=Sales", u"Sum=Continent"});
    EXPECT_EQ(Sources(false, u"Ann"), "/Mid");
    EXPECT_EQ(Visible(Bob), "East|Late|Mid|North|South|West");
}

TEST_F(ItemPermissionTest, SetterRefusesBadSourcesAndChangesNothing) {
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Item=North"}), "OK");
    struct TCase {
        TStringList Input;
        std::string Answer;
    } const cases[] = {
        {{u"Role=Planners", u"Tree=Sales.Europe.North"}, "Error: Invalid tree."},
        {{u"Role=Planners", u"Tree=Sales.Europe,[Sales].[A].[B]"}, "Error: Invalid tree."},
        {{u"Role=Planners", u"Tree=Nowhere"}, "Error: Not found.|Tree=Nowhere"},
        {{u"Role=Planners", u"Tree=Sales.Asia"}, "Error: Sum not found.|Tree=Sales|Sum=Asia"},
        // The top is a source only as the tree named alone.
        {{u"Role=Planners", u"Tree=Sales.Top"}, "Error: Sum not found.|Tree=Sales|Sum=Top"},
        {{u"Role=Planners", u"Tree=Sales", u"Item=Nobody"}, "Error: Not found.|Item=Nobody"},
        {{u"Role=Nobody", u"Item=South"}, "Error: Not found.|Role=Nobody"},
        {{u"Dimension=Day", u"Role=Planners", u"Item=2024-01-01"}, "Error: Fixed.|Dimension=Day"},
        {{u"Dimension=Nowhere", u"Role=Planners"}, "Error: Not found.|Dimension=Nowhere"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, c.Input), c.Answer);
        EXPECT_EQ(Sources(true, u"Planners"), "/North");
    }
    // "<Default>" and repeats: each source once.
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration,
                    {u"Role=Planners", u"Tree=[<Default>].[Europe],Sales.EUROPE", u"Tree=Sales"}),
              "OK");
    EXPECT_EQ(Sources(true, u"Planners"), "Sales/Europe|Sales/<Top>");
}

// Deleted items never open a restriction: it stays and admits what is left, at last nothing.
TEST_F(ItemPermissionTest, DeletedItemsLeaveTheRestrictionClosed) {
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=North,West"}), "OK");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Bob", u"Tree=Sales"}), "OK");
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Tree=Sales.Europe"}), "OK");
    auto remove = Db.Command({u"Dimension=Region", u"Item=North,West"});
    DeleteItemDeclaration().RunDatabase(*Db.Database, *remove);
    ASSERT_EQ(remove->Output()[0], u"OK") << Answer(*remove);
    EXPECT_EQ(Visible(Ann), "South");
    EXPECT_EQ(Sources(false, u"Ann"), "");
    // Clearing the dimension leaves the entries too.
    Region.Clear();
    AddItems({u"New"});
    EXPECT_EQ(Visible(Ann), "");
    EXPECT_EQ(Visible(Bob), "");
    EXPECT_EQ(Region.Items().UserPermissions().Count(), 2u);
    EXPECT_EQ(Region.Items().RolePermissions().Count(), 1u);
}

// A tree that takes the last source of a restriction removes it, and its holder sees every item
// again; a restriction with a source left keeps it, and one on another tree is not touched.
TEST_F(ItemPermissionTest, ATreeThatTakesTheLastSourceRemovesTheRestriction) {
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        std::string Planners;
    } const cases[] = {
        {"Delete Tree", [&] { Ok(&TTreeList::DeleteTree, {u"Tree=Plan"}); }, ""},
        {"Clear Tree", [&] { Ok(&TTreeList::ClearTree, {u"Tree=Plan"}); }, ""},
        // The top stays a source.
        {"Delete Tree Sum",
         [&] {
             Ok(&DeleteTreeSumDeclaration, {u"Tree=Plan", u"Sum=Europe"});
         },
         "Plan/<Top>"},
    };
    Db.AddUser(u"Cid", &Planners);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Plan holds Europe (North, South) and East under its top.
        if (Trees().FindNameHashIdentifier(u"Plan")) Ok(&TTreeList::DeleteTree, {u"Tree=Plan"});
        CreateTree({u"Tree=Plan"});
        CreateSum(u"Plan", u"Top", u"Europe");
        CreateItems(u"Plan", u"Europe", u"North,South");
        CreateItems(u"Plan", u"Top", u"East");
        EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Tree=Plan.Europe"}), "OK");
        EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Bob", u"Tree=Plan.Europe", u"Item=Mid"}), "OK");
        EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Cid", u"Tree=Sales.Europe"}), "OK");
        EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Tree=Plan"}), "OK");
        EXPECT_EQ(Visible(Ann), "East|North|South");

        c.Change();
        EXPECT_EQ(Sources(false, u"Ann"), "");
        EXPECT_EQ(Sources(false, u"Bob"), "/Mid");
        EXPECT_EQ(Visible(Bob), "Mid");
        EXPECT_EQ(Sources(false, u"Cid"), "Sales/Europe");
        EXPECT_EQ(Sources(true, u"Planners"), c.Planners);
        EXPECT_EQ(Region.Items().UserPermissions().Count(), 2u);
        EXPECT_EQ(Region.Items().RolePermissions().Count(), c.Planners.empty() ? 0u : 1u);
        if (c.Planners.empty()) {
            EXPECT_EQ(Visible(Ann), "East|Mid|North|South|West");
        }
    }
}

TEST_F(ItemPermissionTest, ItemAnswersShowOnlyPermittedItems) {
    Region.Items().FindItem(u"North")->AddAttribute(u"Size", u"L");
    Region.Items().FindItem(u"West")->AddAttribute(u"Size", u"XL");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=North,Mid"}), "OK");
    auto show = [&](const char16_t* item, TUser& user) {
        auto command = Db.Command({}, test::ItemFields(), &user);
        Region.Items().ShowItem({.Item = item}, *command);
        return Answer(*command);
    };
    EXPECT_EQ(show(u"West", Ann), "Error: No permission.|Item=West");
    EXPECT_EQ(show(u"North", Ann), "OK|Records=1");
    EXPECT_EQ(show(u"West", Bob), "OK|Records=1");
    // Outside the calendar "Show Offset Item" answers the item itself.
    auto offset = Db.Command({}, test::ItemFields(), &Ann);
    Region.Items().ShowOffsetItem({.Item = u"West", .Offset = 1}, *offset);
    EXPECT_EQ(Answer(*offset), "Error: No permission.|Item=West");

    auto attributes = Db.Command({}, {{u"Attribute", TFieldKind::fkString}, {u"Value", TFieldKind::fkString}}, &Ann);
    Region.Items().ShowItemAttributes({}, *attributes);
    EXPECT_EQ(Rows(*attributes, {0, 1}), "Size:L");

    // Item Tables and Item Trees: only the permitted items of the selection, none when the
    // selection holds none of them.
    test::TFieldList fields = test::ItemFields();
    fields.push_back({u"Tables", TFieldKind::fkString});
    auto tables = Db.Command({}, fields, &Ann);
    Region.Items().ShowItemTables({}, *tables);
    EXPECT_EQ(Rows(*tables, {0}), "North|Mid");
    fields.back().first = u"Trees";
    auto trees = Db.Command({}, fields, &Ann);
    Region.Items().ShowItemTrees({.Items = {u"North,South,West"}}, *trees);
    EXPECT_EQ(Rows(*trees, {0, 12}), "North:Sales");
    auto none = Db.Command({}, fields, &Ann);
    Region.Items().ShowItemTrees({.Items = {u"South,West"}}, *none);
    EXPECT_EQ(Answer(*none), "OK|Records=0");
}

// Sums are listed whatever the user may see; tree items only when their item may be seen.
TEST_F(ItemPermissionTest, TreeListingsLeaveOutItemsTheUserMayNotSee) {
    CreateItems(u"Sales", u"Top", u"North");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=North,East"}), "OK");
    const test::TFieldList rows = test::TreeRowFields(true);
    EXPECT_EQ(Run(Dimensions(), &ShowTreeItemsDeclaration, Ann, {u"Dimension=Region", u"Tree=Sales"}, rows),
              "1:Sum:Europe|2:Item:North|1:Item:East|1:Item:North");
    EXPECT_EQ(Run(Dimensions(), &ShowTreeItemsDeclaration, Bob, {u"Dimension=Region", u"Tree=Sales"}, rows),
              "1:Sum:Europe|2:Item:North|2:Item:South|1:Item:East|1:Item:North");
    auto sumItems = Db.Command({u"Dimension=Region", u"Tree=Sales", u"Sum=Europe"}, test::TreeRowFields(), &Ann);
    test::RunTrees(Dimensions(), &ShowTreeSumItemsDeclaration, *sumItems, false);
    EXPECT_EQ(Answer(*sumItems), "OK|Records=1");
    EXPECT_EQ(Run(Dimensions(), &ShowTreeItemDeclaration, Ann, {u"Dimension=Region", u"Tree=Sales", u"Item=South"},
                  test::TreeRowFields(false, true)),
              "");
    EXPECT_EQ(Run(Dimensions(), &ShowTreeItemDeclaration, Ann, {u"Dimension=Region", u"Tree=Sales", u"Item=Europe"},
                  test::TreeRowFields(false, true)),
              "Sum:Europe:");
    // With Unique an item the user may not see takes no place: North is listed at its first.
    auto hierarchy = Db.Command({u"Dimension=Region", u"Tree=Sales", u"Unique=True"}, {}, &Ann);
    test::RunTrees(Dimensions(), &ShowTreeHierarchyDeclaration, *hierarchy, false);
    EXPECT_EQ(test::Records(*hierarchy), R"([["North",1,1,"Europe",1],["East",1,0,"",0]])");
}

// The permitted set is made once per pair of entries and kept until an entry changes.
TEST_F(ItemPermissionTest, PermittedItemsAreKeptUntilAnEntryChanges) {
    const TItemList& items = Region.Items();
    EXPECT_TRUE(items.PermittedItems(&Ann)->All);
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=Mid,North"}), "OK");
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Item=North,East"}), "OK");
    const TPermittedItemsPtr first = items.PermittedItems(&Ann);
    const auto number = [&](const char16_t* name) { return items.FindItem(name)->Number(); };
    EXPECT_FALSE(first->All);
    EXPECT_EQ(first->Numbers, (std::vector<int32_t>{number(u"North"), number(u"East"), number(u"Mid")}));
    EXPECT_EQ(items.PermittedItems(&Ann), first);
    TUser& cid = Db.AddUser(u"Cid", &Planners);
    EXPECT_EQ(items.PermittedItems(&cid)->Numbers, (std::vector<int32_t>{number(u"North"), number(u"East")}));
    EXPECT_TRUE(items.PermittedItems(&Bob)->All);
    EXPECT_TRUE(items.PermittedItems(&Boss)->All);
    EXPECT_TRUE(items.PermittedItems(nullptr)->All);

    // A change anywhere makes a new set; one that does not touch Ann's entries gives the same
    // numbers.
    const uint64_t version = items.PermissionVersion();
    CreateItems(u"Sales", u"Europe", u"Mid");
    EXPECT_NE(items.PermissionVersion(), version);
    const TPermittedItemsPtr second = items.PermittedItems(&Ann);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Numbers, first->Numbers);
    // A user whose role changes is looked up again.
    Ann.SetRole(nullptr);
    EXPECT_EQ(items.PermittedItems(&Ann)->Numbers, (std::vector<int32_t>{number(u"North"), number(u"Mid")}));

    TItemFactorArray factors;
    double sum = -1;
    items.LoadItemFactor(&Ann, factors, sum);
    EXPECT_EQ(sum, 2.0);
    ASSERT_EQ(factors.size(), 2u);
    EXPECT_EQ(factors[0].Item, items.FindItem(u"North"));
    EXPECT_EQ(factors[1].Factor, 1.0);
    items.LoadItemFactor(&Boss, factors, sum);
    EXPECT_EQ(sum, 5.0);

    const TItemUserPermission* own;
    const TItemRolePermission* role;
    items.FindPermission(&cid, own, role);
    EXPECT_EQ(role, items.RolePermissions().FindEntry(&Planners));
    EXPECT_EQ(own, nullptr);
    EXPECT_FALSE(TItemList::CheckPermission(&cid, own, role, items.FindItem(u"Mid")));
    EXPECT_TRUE(TItemList::CheckPermission(&cid, own, role, items.FindItem(u"East")));
    EXPECT_TRUE(TItemList::CheckPermission(&cid, own, role, nullptr));
    EXPECT_TRUE(TItemList::CheckPermission(&Boss, own, role, items.FindItem(u"Mid")));
    auto command = Db.Command({}, {}, &cid);
    EXPECT_FALSE(items.CheckPermission(*command, *items.FindItem(u"Mid")));
    EXPECT_EQ(Answer(*command), "Error: No permission.|Dimension=Region|Item=Mid");
}

// A sum of many items, and items whose numbers lie far apart, give the sorted set without repeats.
TEST_F(ItemPermissionTest, LargeAndSparseSourcesResolveInNumberOrder) {
    CreateTree({u"Tree=Big"});
    CreateSum(u"Big", u"Top", u"All");
    TTreeSum& all = *Tree(u"Big").FindSum(u"All");
    const size_t before = Region.Items().Count();
    for (int i = 0; i < 20000; ++i) all.AppendItem(Region.Items().NewItem(u"I" + IntToStr(i)));
    // North twice: under the sum and as a source item.
    all.AppendItem(Item(u"North"));
    Tree(u"Big").Recalculate();
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Tree=Big.All", u"Item=North"}), "OK");
    const TPermittedItemsPtr permitted = Region.Items().PermittedItems(&Ann);
    ASSERT_EQ(permitted->Numbers.size(), 20001u);
    EXPECT_TRUE(std::is_sorted(permitted->Numbers.begin(), permitted->Numbers.end()));
    EXPECT_EQ(permitted->Numbers.front(), Item(u"North").Number());

    // Three items left of thousands: far apart, sorted all the same.
    TIdentifierArray gone;
    for (size_t i = before + 1; i + 1 < Region.Items().Count(); ++i) gone.push_back(&Region.Items()[i]);
    Region.Items().DeleteItems(gone);
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=I19999,I0,West"}), "OK");
    EXPECT_EQ(Visible(Ann), "I0|I19999|West");
    const std::vector<int32_t>& list = Region.Items().UserPermissions().FindEntry(&Ann)->List();
    EXPECT_EQ(list, (std::vector<int32_t>{Item(u"West").Number(), Item(u"I0").Number(), Item(u"I19999").Number()}));
}

TEST_F(ItemPermissionTest, DimensionPermissionsOfRolesAndUsers) {
    Db.AddDimension(u"Product");
    Db.AddRole(u"Sellers");
    struct TCase {
        test::TDeclared Operation;
        TStringList Input;
        std::string Answer;
    } const cases[] = {
        {SetDimensionUserPermissionDeclaration,
         {u"Dimension=Region", u"User=Sys", u"Permission=READ"},
         "Error: Fixed.|User=Sys"},
        {SetDimensionUserPermissionDeclaration,
         {u"Dimension=Region", u"User=Ann", u"Permission="},
         "Error: Permission is empty."},
        {SetDimensionRolePermissionDeclaration,
         {u"Dimension=Region", u"Role=Planners", u"Permission=RUN"},
         "Error: Invalid permission.|Permission=RUN"},
        {SetDimensionRolePermissionDeclaration,
         {u"Dimension=Region,Nowhere", u"Role=Planners", u"Permission=Read"},
         "Error: Not found.|Dimension=Nowhere"},
        {SetDimensionRolePermissionDeclaration,
         {u"Dimension=Region", u"Role=Planners,Nobody", u"Permission=Read"},
         "Error: Not found.|Role=Nobody"},
        {SetDimensionRolePermissionDeclaration,
         {u"Dimension=Region,Product,Day", u"Role=Planners,Sellers", u"Permission= read "},
         "OK|Records=3"},
        {SetDimensionUserPermissionDeclaration,
         {u"Dimension=Region", u"User=Ann,Boss", u"Permission=Write"},
         "OK|Records=1"},
    };
    for (const TCase& c : cases) EXPECT_EQ(Admin(c.Operation, c.Input), c.Answer);
    EXPECT_EQ(Region.RolePermissions()->Count(), 2u);
    EXPECT_EQ(Region.UserPermissions()->Count(), 2u);

    test::TFieldList fields{{u"Role", TFieldKind::fkString}, {u"Dimension", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Fixed", TFieldKind::fkBoolean});
    fields.push_back({u"Items", TFieldKind::fkInteger});
    fields.push_back({u"Permission", TFieldKind::fkString});
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Sellers", u"Tree=Sales.Europe", u"Item=Mid,West"}), "OK");
    // Every dimension for every role, fixed ones too: 21 + 2 times 2.
    auto show = Db.Command({u"Role=Sellers,Planners"}, fields);
    ShowDimensionRolePermissionsDeclaration().RunDatabase(*Db.Database, *show);
    EXPECT_EQ(test::Answer(*show), "OK|Records=46");
    const std::string rows = Rows(*show, {0, 1, 12, 13, 14});
    EXPECT_NE(rows.find("Planners:Day:true:0:Read|"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Planners:Region:false:0:Read|"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Planners:Minute:true:0:None|"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Sellers:Region:false:3:Read|Sellers:Product:false:0:Read"), std::string::npos) << rows;
    // Roles in number order, each with every dimension in number order.
    EXPECT_LT(rows.rfind("Planners:"), rows.find("Sellers:"));
    EXPECT_LT(rows.find("Planners:Day:"), rows.find("Planners:Region:"));

    // None removes the entry; Write drops the item restriction with it.
    EXPECT_EQ(Admin(SetDimensionRolePermissionDeclaration, {u"Role=Planners", u"Permission=None"}), "OK|Records=1");
    EXPECT_EQ(Admin(SetDimensionRolePermissionDeclaration, {u"Role=Sellers", u"Permission=Write"}), "OK|Records=1");
    EXPECT_EQ(Sources(true, u"Sellers"), "");
    fields.front().first = u"User";
    auto users = Db.Command({u"User=Ann,Boss,Bob"}, fields);
    ShowDimensionUserPermissionsDeclaration().RunDatabase(*Db.Database, *users);
    const std::string userRows = Rows(*users, {0, 1, 14});
    EXPECT_NE(userRows.find("Ann:Region:Write"), std::string::npos) << userRows;
    EXPECT_NE(userRows.find("Boss:Region:Write|Boss:Product:Write"), std::string::npos) << userRows;
    EXPECT_NE(userRows.find("Bob:Region:Read|Bob:Product:None"), std::string::npos) << userRows;
    auto regionRoles = Db.Command({u"Role=Planners,Sellers"}, fields);
    ShowDimensionRolePermissionsDeclaration().RunDatabase(*Db.Database, *regionRoles);
    EXPECT_NE(Rows(*regionRoles, {0, 1, 13, 14}).find("Planners:Region:0:None"), std::string::npos);
}

// Copying a role or user carries its entries on every dimension; deleting one removes them.
TEST_F(ItemPermissionTest, CopiedAndDeletedRolesAndUsersCarryTheirEntries) {
    const test::TPasswordSettingsScope passwords;
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Tree=Sales.Europe", u"Item=Mid"}), "OK");
    EXPECT_EQ(Admin(SetDimensionRolePermissionDeclaration, {u"Role=Planners", u"Permission=Read"}), "OK|Records=1");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Bob", u"Item=West"}), "OK");
    auto copyRole = Db.Command({u"Role=Planners", u"Copy=Buyers"}, {});
    RunCopyRole(*Db.Database, *copyRole);
    ASSERT_EQ(copyRole->Output()[0], u"OK") << Answer(*copyRole);
    EXPECT_EQ(Sources(true, u"Buyers"), "Sales/Europe|/Mid");
    TRole& buyers = *Db.Database->Roles().FindRole(u"Buyers");
    EXPECT_EQ(Region.RolePermissions()->ReadWritePermission(&buyers), TPermission::pmRead);
    auto copyUser = Db.Command({u"User=Bob", u"Copy=Bill", u"Password=pw"}, {});
    RunCopyUser(*Db.Database, *copyUser);
    ASSERT_EQ(copyUser->Output()[0], u"OK") << Answer(*copyUser);
    EXPECT_EQ(Visible(*Db.Database->Users().FindUser(u"Bill")), "West");

    // The copy of a role without restriction loses the copy's own.
    Dimensions().CopyRole(Db.AddRole(u"Free"), buyers);
    EXPECT_EQ(Sources(true, u"Buyers"), "");
    EXPECT_EQ(Region.RolePermissions()->Count(), 2u);

    auto deleteRole = Db.Command({u"Role=Planners"}, {});
    RunDeleteRole(*Db.Database, *deleteRole);
    EXPECT_EQ(Region.Items().RolePermissions().Count(), 0u);
    EXPECT_EQ(Region.RolePermissions()->FindRolePermission(&Planners), nullptr);
    auto deleteUser = Db.Command({u"User=Bob,Bill"}, {});
    RunDeleteUser(*Db.Database, *deleteUser);
    EXPECT_EQ(Region.Items().UserPermissions().Count(), 0u);

    // A user made an administrator keeps no restriction.
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Item=West"}), "OK");
    auto edit = Db.Command({u"User=Ann", u"Admin=True"}, {});
    RunEditUser(*Db.Database, *edit);
    ASSERT_EQ(edit->Output()[0], u"OK") << Answer(*edit);
    EXPECT_EQ(Region.Items().UserPermissions().Count(), 0u);
}

// Save, load: every entry back, its sources and its permitted items.
TEST_F(ItemPermissionTest, EntriesSurviveSaveAndLoad) {
    CreateSum(u"Sales", u"Top", u"Asia");
    CreateItems(u"Sales", u"Asia", u"Mid");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Ann", u"Tree=Sales.Europe,Sales.Asia", u"Item=West"}),
              "OK");
    EXPECT_EQ(Admin(SetItemUserPermissionDeclaration, {u"User=Bob", u"Tree=Sales"}), "OK");
    EXPECT_EQ(Admin(SetItemRolePermissionDeclaration, {u"Role=Planners", u"Item=East"}), "OK");
    auto save = Db.Command({});
    ASSERT_TRUE(Db.Database->SaveFile(*save)) << Answer(*save);

    for (const bool lostSum : {false, true}) {
        SCOPED_TRACE(lostSum);
        test::TModelDatabase copy(lostSum ? "ItemPermissionTestLost" : "ItemPermissionTestCopy");
        std::filesystem::copy(
            Db.Dir, copy.Dir,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        copy.Database->SetDirectory(Utf8ToStr(copy.Dir.string()));
        if (lostSum) {
            // The tree's own file is gone: the tree loads empty, and the sources on its sums go.
            const std::string tree = std::to_string(Region.Number()) + "_" + std::to_string(Tree(u"Sales").Number());
            std::filesystem::remove(copy.Dir / "Trees" / (tree + ".tdat"));
        }
        auto load = copy.Command({});
        ASSERT_TRUE(copy.Database->LoadFile(*load)) << Answer(*load);
        auto* region = static_cast<TDimension*>(copy.Dimensions().FindNameHashIdentifier(u"Region"));
        ASSERT_NE(region, nullptr);
        const TItemList& items = region->Items();
        TUser& ann = *copy.Database->Users().FindUser(u"Ann");
        TUser& bob = *copy.Database->Users().FindUser(u"Bob");
        const TItemUserPermission* annEntry = items.UserPermissions().FindEntry(&ann);
        const TItemUserPermission* bobEntry = items.UserPermissions().FindEntry(&bob);
        const TItemRolePermission* roleEntry =
            items.RolePermissions().FindEntry(copy.Database->Roles().FindRole(u"Planners"));
        ASSERT_TRUE(annEntry && bobEntry && roleEntry);
        const auto names = [&](const std::vector<int32_t>& numbers) {
            std::string out;
            for (int32_t number : numbers) out += (out.empty() ? "" : ",") + StrToUtf8(items.FindItem(number)->Name());
            return out;
        };
        EXPECT_EQ(names(roleEntry->List()), "East");
        EXPECT_EQ(annEntry->SourceItems(), TItemArray{items.FindItem(u"West")});
        if (!lostSum) {
            EXPECT_EQ(annEntry->SourceSumsCount(), 2u);
            EXPECT_EQ(names(annEntry->List()), "North,South,West,Mid");
            EXPECT_EQ(bobEntry->SourceSums()[0].Sum, u"<Top>");
            EXPECT_EQ(names(bobEntry->List()), "North,South,East,Mid");
        } else {
            EXPECT_EQ(annEntry->SourceSumsCount(), 0u);
            EXPECT_EQ(names(annEntry->List()), "West");
            // The top of the empty tree stays a source, with nothing below it.
            EXPECT_EQ(bobEntry->SourceSumsCount(), 1u);
            EXPECT_EQ(names(bobEntry->List()), "");
        }
    }
}

}  // namespace
}  // namespace molvex

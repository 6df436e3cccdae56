/*
 * Checks how tables, their fields, their dimensions and their permissions behave in a model
 * database. The fixture builds a database with two dimensions, and the tests make tables in it by
 * running the Create Table command, then call the table and its storage directly. Records are
 * written by item numbers, and the results are read back as field names, counts, values and answer
 * lines. Edits report refusals through an output object that keeps its lines, so a test clears it
 * before comparing the next answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "api/commands/Table/TableRuns.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;
using P = TPermission;

class TableTest : public ::testing::Test {
protected:
    // Must stay ahead of Region and Product: members are initialised in declaration order, and
    // both references are bound by calls on Db.
    test::TModelDatabase Db{"TableTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South,East");
    TDimension& Product = Db.AddDimension(u"Product", u"Apples,Pears");

    TTableList& Tables() const { return Db.Database->Tables(); }
    // A table made as "Create Table" makes it; the answer's lines when it fails.
    TTable* Create(TStringList input, std::string* answer = nullptr) {
        // The input is moved away here, so the table name is read back from the command below and
        // not from the list.
        auto command = Db.Command(std::move(input));
        RunCreateTable(*Db.Database, *command);
        if (answer) *answer = Lines(command->Output());
        // The lookup runs whether or not the command succeeded. A refused request gives null if no
        // table has that name, but gives the existing table if the name was already taken, so a
        // non-null result alone does not prove that a table was made.
        return static_cast<TTable*>(Tables().FindNameHashIdentifier(command->Text(u"Table")));
    }
    TTable& Sales() {
        TTable* table = Create({u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount,Price", u"STRING=Note"});
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(table, nullptr);
        return *table;
    }
    // Sets the first Double and, where the table has one, the first String. The items must stand
    // in the order of the table's dimensions; other fields, such as Price in Sales, are not
    // passed.
    static void Write(TTable& table, std::vector<int32_t> items, double amount, const TString& note = u"") {
        bool isNew = false;
        const TStorageDouble doubles[] = {{0, amount}};
        const TStorageString strings[] = {{0, note}};
        // A table without String fields, such as Prices below, gets an empty span, so no value is
        // passed for a String field it does not have.
        const size_t stringCount = table.Storage().StringsCount() > 0 ? 1 : 0;
        table.Storage().SetTableRecord(items, doubles, std::span(strings, stringCount), false, isNew);
    }
    // The name must exist in the dimension: the result of the lookup is dereferenced without a
    // check.
    int32_t Item(const TDimension& dimension, const char16_t* name) const {
        return dimension.Items().FindNameHashIdentifier(name)->Number();
    }
    // Keeps the order and the case of the names, so one comparison covers both.
    static std::vector<TString> FieldNames(const TFieldArray& fields) {
        std::vector<TString> names;
        for (const TField& field : fields) names.push_back(field.Name);
        return names;
    }
};

// "Create Table" keeps the order the request names its dimensions in and refuses a field name
// given twice, whatever its case; a failure leaves no table.
TEST_F(TableTest, CreateTableBuildsTheStructureOrFailsWhole) {
    struct TCase {
        TStringList Input;
        std::string Answer;
    };
    // Where the clash is only in case, the answer repeats the spelling that came second:
    // Amount,amount answers with amount. Day with Month and Second with Minute are refused
    // although the two names differ, because a table takes one date and one time dimension at
    // most.
    const TCase cases[] = {
        {{u"TABLE=T", u"DIMENSION=Region", u"DOUBLE=Amount,amount"}, "Error: Field already exists.|Field=amount"},
        {{u"TABLE=T", u"DIMENSION=Day,Month"}, "Error: More than one date dimension.|Dimension=Month"},
        {{u"TABLE=T", u"DIMENSION=Second,Minute"}, "Error: More than one time dimension.|Dimension=Minute"},
        {{u"TABLE=T", u"DIMENSION=Region", u"DIMENSION=Region"}, "Error: Dimension already exists.|Dimension=Region"},
        {{u"TABLE=T", u"DIMENSION=Nowhere"}, "Error: Not found.|Dimension=Nowhere"},
        {{u"TABLE=T", u"DIMENSION=Region", u"DOUBLE=REGION"}, "Error: Field already exists.|Field=REGION"},
        {{u"TABLE=T", u"DIMENSION=Region", u"DOUBLE=Amount", u"STRING=AMOUNT"},
         "Error: Field already exists.|Field=AMOUNT"},
        {{u"TABLE=T", u"DIMENSION=Region", u"DOUBLE=A,,B"}, "Error: Empty Field."},
        {{u"TABLE=T", u"DIMENSION=Region", u"DOUBLE=A=1"}, "Error: Char is reserved: = [ ]|Field=A=1"},
        {{u"TABLE=", u"DIMENSION=Region"}, "Error: Empty Table."},
    };
    // The cases run in one database, so a table left behind by one of them shows up in the count
    // at once.
    for (const TCase& c : cases) {
        std::string answer;
        EXPECT_EQ(Create(c.Input, &answer), nullptr) << answer;
        EXPECT_EQ(answer, c.Answer);
        EXPECT_EQ(Tables().Count(), 0u);
    }
    // Product stands twice within one list, which is accepted and counts once at its first place,
    // giving Product, Region. The same dimension on two DIMENSION lines is refused in the cases
    // above.
    TTable* table = Create({u"TABLE=T", u"DIMENSION=Product,Region,Product", u"DOUBLE=Amount", u"STRING=Note"});
    ASSERT_NE(table, nullptr);
    // The number is 1000 although ten requests failed before this one.
    EXPECT_EQ(table->Number(), 1000);
    ASSERT_EQ(table->Storage().DimensionsCount(), 2);
    EXPECT_EQ(table->Storage().Dimension(0).Number, Product.Number());
    EXPECT_EQ(table->Storage().Dimension(1).Number, Region.Number());
    std::string answer;
    // The name is taken whatever its case. Create looks up t, finds T and returns it, so the
    // pointer shows that the old table is still in place while the answer carries the error.
    EXPECT_EQ(Create({u"TABLE=t", u"DIMENSION=Region"}, &answer), table);
    EXPECT_EQ(answer, "Error: Already exists.|Table=t");
}

// The Double and String edits of one request apply whole or not at all.
TEST_F(TableTest, FieldEditsCheckEveryNameFirst) {
    TTable& table = Sales();
    THttpCommandStrings output;
    int32_t count = 0;
    struct TCase {
        TStringList Lists;
        std::string Answer;
    };
    // In the second and third case a good Qty comes before the bad name, so an edit that applied
    // names as it went would leave Qty behind.
    const TCase refused[] = {
        {{u"Qty,"}, "Error: Empty Double."},
        {{u"Qty", u"A[1]"}, "Error: Char is reserved: = [ ]|Double=A[1]"},
        {{u"Qty", u"NOTE"}, "Error: Field already exists.|Double=NOTE"},
        {{u"region"}, "Error: Field already exists.|Double=region"},
        {{u"price"}, "Error: Field already exists.|Double=price"},
    };
    // Each refusal has to be compared alone, hence the Clear before each call.
    for (const TCase& c : refused) {
        output.Clear();
        EXPECT_FALSE(table.CreateDoubles(c.Lists, output, count));
        EXPECT_EQ(Lines(output), c.Answer);
    }
    // Checked once after the loop: had one of the refused calls added a field, it would still be
    // in the list.
    EXPECT_EQ(FieldNames(table.Storage().Doubles()), (std::vector<TString>{u"Amount", u"Price"}));

    // Written before the new fields exist, so the checks below show what an older record holds in
    // a field added later.
    Write(table, {Item(Region, u"North"), Item(Product, u"Apples")}, 5, u"n");
    output.Clear();
    // The two spellings in one list make one field, and count reports 1.
    ASSERT_TRUE(table.CreateDoubles({u"Qty,qty"}, output, count)) << Lines(output);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(table.CreateStrings({u"Memo"}, output, count));
    // Qty is Double 2, after Amount and Price, and Memo is String 1, after Note. The older record
    // reads 0 and an empty text there.
    const TRecordRef record = table.Storage().GetRecord(std::vector{Item(Region, u"North"), Item(Product, u"Apples")});
    EXPECT_EQ(table.Storage().DoubleValue(record, 2), 0.0);
    EXPECT_EQ(table.Storage().StringValue(record, 1), u"");

    // A rename may change the case of its own name only.
    output.Clear();
    EXPECT_FALSE(table.EditDouble(u"Amount", u"Price", output));
    EXPECT_EQ(Lines(output), "Error: Field already exists.|Double=Price");
    output.Clear();
    EXPECT_FALSE(table.EditString(u"Nothing", u"X", output));
    EXPECT_EQ(Lines(output), "Error: Field not found.|String=Nothing");
    // The new name equals the field's own name but for case, so it does not count as taken.
    EXPECT_TRUE(table.EditDouble(u"Amount", u"AMOUNT", output));

    // Moves carry the values along; at the ends nothing moves.
    EXPECT_TRUE(table.MoveDouble(TTableMoveDirection::mdDown, u"amount", output));
    // Amount was first of three; one step down puts it between Price and Qty. The field was named
    // in lower case and is still found.
    EXPECT_EQ(FieldNames(table.Storage().Doubles()), (std::vector<TString>{u"Price", u"AMOUNT", u"Qty"}));
    // AMOUNT is now Double 1, and the 5 written under index 0 must be found there. The record is
    // looked up afresh after the move.
    EXPECT_EQ(table.Storage().DoubleValue(
                  table.Storage().GetRecord(std::vector{Item(Region, u"North"), Item(Product, u"Apples")}), 1),
              5.0);
    // Price is already first: the call still answers true and the order stays as it was.
    EXPECT_TRUE(table.MoveDouble(TTableMoveDirection::mdUp, u"Price", output));
    EXPECT_EQ(FieldNames(table.Storage().Doubles()), (std::vector<TString>{u"Price", u"AMOUNT", u"Qty"}));

    output.Clear();
    // Qty exists and Gone does not. Qty must survive this call, or the next one could not delete
    // it.
    EXPECT_FALSE(table.DeleteDoubles({u"Qty,Gone"}, output, count));
    EXPECT_EQ(Lines(output), "Error: Field not found.|Double=Gone");
    // Three names, but qty repeats Qty in another case, so two fields are deleted.
    ASSERT_TRUE(table.DeleteDoubles({u"Qty,price", u"qty"}, output, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(FieldNames(table.Storage().Doubles()), (std::vector<TString>{u"AMOUNT"}));
    // With Price gone AMOUNT is Double 0 again, and its value has moved with it.
    EXPECT_EQ(table.Storage().DoubleValue(
                  table.Storage().GetRecord(std::vector{Item(Region, u"North"), Item(Product, u"Apples")}), 0),
              5.0);
}

// The dimension list of a table changes only while it is empty.
TEST_F(TableTest, DimensionEditsNeedAnEmptyTable) {
    TTable& table = Sales();
    TDimension& day = *Db.Dimensions().DayDimension();
    TDimension& month = *Db.Dimensions().MonthDimension();
    THttpCommandStrings output;
    int32_t count = 0;
    // Day alone would fit; Month is the second date dimension. The whole call is refused, so Day
    // is not added either and the count stays at 2.
    EXPECT_FALSE(table.CreateDimensions({&day, &month}, output, count));
    EXPECT_EQ(Lines(output), "Error: More than one date dimension.|Dimension=Month");
    EXPECT_EQ(table.Storage().DimensionsCount(), 2);
    output.Clear();
    EXPECT_FALSE(table.CreateDimensions({&Region}, output, count));
    EXPECT_EQ(Lines(output), "Error: Dimension already exists.|Dimension=Region");
    output.Clear();
    // Either one could go, but both together would leave the table without a dimension.
    EXPECT_FALSE(table.DeleteDimensions({&Region, &Product}, output, count));
    EXPECT_EQ(Lines(output), "Error: One dimension must exists.");
    output.Clear();
    EXPECT_FALSE(table.DeleteDimensions({&day}, output, count));
    EXPECT_EQ(Lines(output), "Error: Dimension not in table.|Dimension=Day");
    ASSERT_TRUE(table.CreateDimensions({&day}, output, count));
    // The order goes from Region, Product, Day to Region, Day, Product, so Day is now at index 1.
    EXPECT_TRUE(table.MoveDimension(TTableMoveDirection::mdUp, day, output));
    EXPECT_EQ(table.Storage().Dimension(1).Number, day.Number());
    // DateDimension gives the position of the date dimension and has to follow the move.
    EXPECT_EQ(table.Storage().DateDimension(), 1);
    ASSERT_TRUE(table.DeleteDimensions({&Product}, output, count));
    EXPECT_EQ(table.Storage().DimensionsCount(), 2);

    // The key is now Region and Day. The day is taken from the middle of the dimension's own
    // items, so the test needs no fixed date.
    Write(table, {Item(Region, u"North"), day.Items()[day.Items().Count() / 2].Number()}, 1);
    ASSERT_EQ(table.Storage().Count(), 1);
    using TEdit = std::function<bool(THttpCommandStrings&)>;
    // Each edit would be valid on an empty table: Product is absent, Region would remain without
    // Day, and Region has room to move down. The one record is therefore the reason for the
    // refusals.
    const TEdit edits[] = {
        [&](THttpCommandStrings& out) { return table.CreateDimensions({&Product}, out, count); },
        [&](THttpCommandStrings& out) { return table.DeleteDimensions({&day}, out, count); },
        [&](THttpCommandStrings& out) { return table.MoveDimension(TTableMoveDirection::mdDown, Region, out); },
    };
    for (const TEdit& edit : edits) {
        output.Clear();
        EXPECT_FALSE(edit(output));
        EXPECT_EQ(Lines(output), "Error: Table not empty.");
    }
    EXPECT_EQ(table.Storage().Dimension(0).Number, Region.Number());
}

// The right on a table is the higher of the role's and the user's; both checks need the read right
// on every dimension of the table besides.
TEST_F(TableTest, RightsOfRolesAndUsers) {
    TTable& table = Sales();
    TRole& readers = Db.AddRole(u"Readers");
    TUser& ann = Db.AddUser(u"Ann", &readers);
    TUser& bob = Db.AddUser(u"Bob");
    // Boss has no role and gets no permission below; the true passed here is what lets the write
    // check succeed.
    TUser& boss = Db.AddUser(u"Boss", nullptr, true);
    table.RolePermissions().SetPermission({&readers}, P::pmRead);
    Region.RolePermissions()->SetPermission({&readers}, P::pmRead);
    Product.RolePermissions()->SetPermission({&readers}, P::pmRead);

    // Joins the answer and the user's right on the table with a slash, so one comparison covers
    // both. A granted check writes no answer, which gives "/Read". Each call makes its own command
    // and so starts with an empty output.
    const auto check = [&](TUser& user, bool write) {
        auto command = Db.Command({}, {}, &user);
        const bool granted = write ? table.CheckWrite(*command) : table.CheckRead(*command);
        return std::make_pair(granted, Lines(command->Output()) + "/" + StrToUtf8(table.PermissionString(&user)));
    };
    EXPECT_EQ(check(ann, false), std::make_pair(true, std::string("/Read")));
    EXPECT_EQ(check(ann, true), std::make_pair(false, std::string("Error: No write permission.|Table=Sales/Read")));
    EXPECT_EQ(check(bob, false), std::make_pair(false, std::string("Error: No read permission.|Table=Sales/None")));
    EXPECT_EQ(check(boss, true), std::make_pair(true, std::string("/Write")));

    // Ann now has Write of her own and Read through her role; the higher one counts.
    table.UserPermissions().SetPermission({&ann}, P::pmWrite);
    EXPECT_EQ(check(ann, true), std::make_pair(true, std::string("/Write")));
    // The right on the table still reads Write, yet the check fails at the dimension Product, even
    // though writing was asked for.
    Product.RolePermissions()->SetPermission({&readers}, P::pmNone);
    EXPECT_EQ(check(ann, true),
              std::make_pair(false, std::string("Error: No read permission.|Dimension=Product/Write")));
}

// Deleting items takes their records; deleting all of them clears the tables; deleting the
// dimension deletes the tables holding it.
TEST_F(TableTest, DimensionCascades) {
    TTable& table = Sales();
    TTable* other = Create({u"TABLE=Prices", u"DIMENSION=Product", u"DOUBLE=Price"});
    ASSERT_NE(other, nullptr);
    // Three regions by two products make six records in Sales.
    for (const char16_t* region : {u"North", u"South", u"East"})
        for (const char16_t* product : {u"Apples", u"Pears"})
            Write(table, {Item(Region, region), Item(Product, product)}, 1);
    Write(*other, {Item(Product, u"Pears")}, 2);

    // South stood in two of the six records, which leaves four.
    Region.Items().DeleteItems(TIdentifierArray{Region.Items().FindNameHashIdentifier(u"South")});
    EXPECT_EQ(table.Storage().Count(), 4);
    EXPECT_EQ(table.Storage().GetRecord(std::vector{Item(Region, u"North"), Item(Product, u"Pears")}) != kNoRecord,
              true);
    // Of North and East only the Pears records remain. Prices holds Pears alone and loses nothing.
    Product.Items().DeleteItems(TIdentifierArray{Product.Items().FindNameHashIdentifier(u"Apples")});
    EXPECT_EQ(table.Storage().Count(), 2);
    EXPECT_EQ(other->Storage().Count(), 1);

    // Without an argument all items go. Prices has no Region dimension and keeps its record.
    Region.Items().DeleteItems();
    EXPECT_EQ(table.Storage().Count(), 0);
    EXPECT_EQ(other->Storage().Count(), 1);

    THttpCommandStrings output;
    // The 1 counts the deleted dimension. Sales goes with it, so its reference must not be used
    // from here on.
    ASSERT_EQ(Db.Dimensions().DeleteDimension({.Dimensions = {u"Region"}}, output), 1);
    ASSERT_EQ(Tables().Count(), 1u);
    EXPECT_EQ(&Tables().Table(0), other);
}

// Copies and deletions of roles and users follow into the tables' permissions.
TEST_F(TableTest, RoleAndUserCascades) {
    TTable& table = Sales();
    TRole& readers = Db.AddRole(u"Readers");
    TUser& ann = Db.AddUser(u"Ann", &readers);
    TRole& copy = Db.AddRole(u"Copy");
    TUser& annCopy = Db.AddUser(u"AnnCopy");
    table.RolePermissions().SetPermission({&readers}, P::pmRead);
    table.UserPermissions().SetPermission({&ann}, P::pmWrite);
    // The cascades are called on the table list directly, without copying or deleting the role and
    // the user themselves.
    Tables().CopyRole(readers, copy);
    Tables().CopyUser(ann, annCopy);
    EXPECT_EQ(table.RolePermissions().ReadWritePermission(&copy), P::pmRead);
    EXPECT_EQ(table.UserPermissions().ReadWritePermission(annCopy), P::pmWrite);
    Tables().DeleteRole({&readers});
    Tables().DeleteUser({&ann});
    // The entries of the two originals are gone; those of the two copies remain.
    EXPECT_EQ(table.RolePermissions().Count(), 1u);
    EXPECT_EQ(table.UserPermissions().Count(), 1u);
}

// Clean takes the records that hold nothing; Clear takes every record.
TEST_F(TableTest, CleanAndClear) {
    TTable& table = Sales();
    // Amount is 0 and Note is empty, so this is the record Clean takes. The next one also has
    // Amount 0 but is kept by its note, and the third by its 3.
    Write(table, {Item(Region, u"North"), Item(Product, u"Apples")}, 0);
    Write(table, {Item(Region, u"North"), Item(Product, u"Pears")}, 0, u"kept");
    Write(table, {Item(Region, u"South"), Item(Product, u"Pears")}, 3);
    // Both calls return the number of records they removed: 1 here, then the remaining 2.
    EXPECT_EQ(table.Clean(), 1);
    EXPECT_EQ(table.Storage().Count(), 2);
    EXPECT_EQ(table.Clear(), 2);
    EXPECT_EQ(table.Storage().Count(), 0);
}

}  // namespace
}  // namespace molvex

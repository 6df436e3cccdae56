// Links between tables: creation and its refusals, propagation of plain and derivation links,
// the date mapping, the cascades of Doubles, tables and items, and the link files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/commands/Table/TableRuns.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/links/LinkList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/write/RecordsCopy.h"
#include "model/tables/write/TableRecords.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

// The fifteen fields handed to the commands that create and edit a link: the name, ten captions,
// the two tables, the number of fields and the derivation flag.
test::TFieldList LinkFields() {
    test::TFieldList fields{{u"Link", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Source", TFieldKind::fkString});
    fields.push_back({u"Destination", TFieldKind::fkString});
    fields.push_back({u"Fields", TFieldKind::fkInteger});
    fields.push_back({u"Derivation", TFieldKind::fkBoolean});
    return fields;
}

// Sales (Region x Product: Amount, Qty), ByRegion and Other (Region: Amount, Extra), Daily and
// DailyCopy (Day x Region: Amount), Monthly and MonthlyCopy (Month x Region: Amount).
class LinkTest : public ::testing::Test {
protected:
    // Runs after the members are built, so Region and Product exist when the tables name them.
    // Amount has index 0 in each table, and Qty or Extra index 1. Product is a level of Sales
    // alone, so a link out of Sales has to say with SUM or FIXED what becomes of it.
    LinkTest() {
        Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount,Qty"});
        Create(Db, {u"TABLE=ByRegion", u"DIMENSION=Region", u"DOUBLE=Amount,Extra"});
        Create(Db, {u"TABLE=Other", u"DIMENSION=Region", u"DOUBLE=Amount,Extra"});
        Create(Db, {u"TABLE=Daily", u"DIMENSION=Day,Region", u"DOUBLE=Amount"});
        Create(Db, {u"TABLE=Monthly", u"DIMENSION=Month,Region", u"DOUBLE=Amount"});
    }

    // Runs the real command and then looks the table up by the name in its input. EXPECT is used
    // because ASSERT can't stand in a function that returns a value; the command's output goes
    // into the failure message.
    static TTable& Create(test::TModelDatabase& db, TStringList input) {
        auto command = db.Command(std::move(input));
        RunCreateTable(*db.Database, *command);
        auto* table = static_cast<TTable*>(db.Database->Tables().FindNameHashIdentifier(command->Text(u"Table")));
        EXPECT_NE(table, nullptr) << Lines(command->Output());
        return *table;
    }
    TTable& Table(const char16_t* name, test::TModelDatabase* db = nullptr) const {
        // Without a database the fixture's own is used; the test of the link files passes the copy
        // it loaded. The name must exist, since the result is dereferenced.
        return *static_cast<TTable*>((db ? *db : Db).Database->Tables().FindNameHashIdentifier(name));
    }
    TLinkList& Links(test::TModelDatabase* db = nullptr) const { return (db ? *db : Db).Database->Links(); }
    // Create Link's answer: the output lines, then the statistic lines.
    std::string Link(TStringList input) {
        // A refusal is compared with this text as a whole, so a statistic line after an error
        // would show up as one more "|" part. Successes are mostly checked by their "OK" at the
        // start, because more text may follow.
        auto command = Db.Command(std::move(input), LinkFields());
        Links().CreateLink(*command);
        std::string answer = Lines(command->Output());
        if (!command->Statistic().Empty()) answer += "|" + Lines(command->Statistic());
        return answer;
    }
    int32_t Item(const TDimension& dimension, const char16_t* name) const {
        // The name must be that of an existing item, because the result is used without a check.
        return dimension.Items().FindItem(name)->Number();
    }
    int32_t Day(const char16_t* name) const { return Item(*Db.Dimensions().DayDimension(), name); }
    int32_t Month(const char16_t* name) const { return Item(*Db.Dimensions().MonthDimension(), name); }
    // Writes straight into the storage and so goes past the refusal that the record commands give
    // for a Double fed by a link. Each Double is an index and a value: {1, 3} sets the second one
    // to 3. With add the value is added to the stored one, without it the value is replaced.
    static void Write(TTable& table, std::vector<int32_t> items, std::vector<TStorageDouble> doubles,
                      bool add = false) {
        bool isNew = false;
        table.Storage().SetTableRecord(items, doubles, {}, add, isNew);
    }
    // Every record as "item:item=value/value", joined by "|".
    std::string Dump(const TTable& table, test::TModelDatabase* db = nullptr) const {
        // For example "North:A=5/2|South:B=4/1" is two records with two levels and two Doubles
        // each. Records come in the storage's walk order and not in the order of writing, so the
        // expected texts don't depend on which was written first.
        const TTableStorage& storage = table.Storage();
        std::string text;
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t* items, uint32_t position) {
                         std::string row;
                         for (int32_t level = 0; level < storage.DimensionsCount(); ++level) {
                             // Item numbers are turned into names through the database the table
                             // belongs to, so a table of a loaded copy must be dumped with that
                             // copy.
                             const auto* dimension = static_cast<const TDimension*>(
                                 (db ? *db : Db).Dimensions().FindIdentifier(storage.Dimension(level).Number));
                             row += (level ? ":" : "") +
                                    StrToUtf8(dimension->Items().FindIdentifier(items[level])->Name());
                         }
                         for (int32_t f = 0; f < storage.DoublesCount(); ++f)
                             row += (f ? "/" : "=") + StrToUtf8(FloatToStr(storage.DoubleValue(position, f)));
                         text += (text.empty() ? "" : "|") + row;
                     });
        return text;
    }
    int32_t N() const { return Item(Region, u"North"); }
    int32_t S() const { return Item(Region, u"South"); }
    int32_t P(const char16_t* name) const { return Item(Product, name); }

    // Db has to be declared before Region and Product, whose initialisers add the dimensions to
    // it.
    test::TModelDatabase Db{"LinkTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South");
    TDimension& Product = Db.AddDimension(u"Product", u"A,B,C");
};

TEST_F(LinkTest, PlainLinkFillsExistingRecordsAndFollowsEveryWrite) {
    TTable& sales = Table(u"Sales");
    TTable& byRegion = Table(u"ByRegion");
    // North has 5 and 7 over two products, so the link has a real sum to make. South has a source
    // record but no record in ByRegion yet.
    Write(sales, {N(), P(u"A")}, {{0, 5}, {1, 1}});
    Write(sales, {N(), P(u"B")}, {{0, 7}});
    Write(sales, {S(), P(u"A")}, {{0, 100}});
    // The old value of the fed Double goes; the other stays.
    Write(byRegion, {N()}, {{0, 999}, {1, 3}});
    const std::string answer =
        Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]", u"SUM=Product"});
    EXPECT_TRUE(answer.starts_with("OK")) << answer;
    EXPECT_NE(answer.find("Records=1"), std::string::npos) << answer;
    // A plain link makes no records: South has none in ByRegion.
    EXPECT_EQ(Dump(byRegion), "North=12/3");
    // A new source record adds its 10 to the 12. Rewriting A from 5 to 6 must take the old value
    // out, so the sum grows by 1 and not by 6: 12 + 10 + 1 = 23. Extra, which no link feeds, keeps
    // its 3.
    Write(sales, {N(), P(u"C")}, {{0, 10}});
    Write(sales, {N(), P(u"A")}, {{0, 6}});
    EXPECT_EQ(Dump(byRegion), "North=23/3");
    // Each link is registered with both storages: as a source link where its values come from and
    // as a destination link where they go.
    EXPECT_EQ(sales.Storage().SourceLinksCount(), 1);
    EXPECT_EQ(byRegion.Storage().DestinationLinksCount(), 1);
    // A record made in the destination later pulls the sum of its source records.
    Write(byRegion, {S()}, {{1, 1}});
    EXPECT_EQ(Dump(byRegion), "North=23/3|South=100/1");
    // Removing a source record takes its amount out.
    TItemArray gone{Product.Items().FindItem(u"A")};
    // North loses the 6 of A, 23 - 6 = 17. South's whole 100 came from A, so it drops to 0, but a
    // plain link leaves the record standing.
    sales.Storage().DeleteItems(Product, gone);
    EXPECT_EQ(Dump(byRegion), "North=17/3|South=0/1");
    // Clearing the source leaves the destination's records with the linked Doubles 0.
    sales.Storage().Clear();
    EXPECT_EQ(Dump(byRegion), "North=0/3|South=0/1");
}

TEST_F(LinkTest, EditAndDeleteLink) {
    Write(Table(u"Sales"), {N(), P(u"A")}, {{0, 5}});
    // An empty record for North, because a plain link fills records and makes none. Without it
    // ByRegion would have nothing to show at the end.
    Write(Table(u"ByRegion"), {N()}, {});
    ASSERT_TRUE(Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    // LINK names the link as it is now and NAME gives the new name. Afterwards the link must be
    // found under the new name and no longer under the old one.
    auto edit = Db.Command({u"LINK=L1", u"NAME=Renamed"}, LinkFields());
    Links().EditLink(*edit);
    EXPECT_TRUE(Lines(edit->Output()).starts_with("OK")) << Lines(edit->Output());
    ASSERT_NE(Links().FindName(u"Renamed"), nullptr);
    EXPECT_EQ(Links().FindName(u"L1"), nullptr);
    auto remove = Db.Command({u"LINK=Renamed"});
    Links().DeleteLink({u"Renamed"}, *remove);
    EXPECT_EQ(Lines(remove->Output()), "OK");
    EXPECT_EQ(Lines(remove->Statistic()), "Records=1");
    EXPECT_EQ(Links().Count(), 0u);
    // What the link put into the destination stays; later writes no longer reach it.
    Write(Table(u"Sales"), {N(), P(u"B")}, {{0, 1}});
    // North stays at 5 although the source now sums to 6, so the deleted link neither takes its
    // value back nor passes on the write of 1.
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=5/0");
    EXPECT_EQ(Table(u"Sales").Storage().SourceLinksCount(), 0);
}

TEST_F(LinkTest, FixedItemLetsOnlyItsRecordsThrough) {
    TTable& sales = Table(u"Sales");
    // Product is no level of ByRegion, and here FIXED settles it in place of SUM: source records
    // of item B count and those of other products don't.
    ASSERT_TRUE(Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Qty].[Extra]",
                      u"FIXED=[Product].[B]"})
                    .starts_with("OK"));
    Write(Table(u"ByRegion"), {N()}, {{0, 1}});
    Write(sales, {N(), P(u"A")}, {{1, 4}});
    Write(sales, {N(), P(u"B")}, {{1, 2}});
    // Qty 4 belongs to A and is held back, while Qty 2 of B arrives in Extra. Amount keeps the 1
    // written by hand, since the link feeds Extra alone.
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=1/2");
}

TEST_F(LinkTest, CreateLinkRefusals) {
    // This link and the record below prepare several refusals at once: ByRegion is now a source,
    // Extra of Other is already fed, and Other isn't empty, which rules it out for a derivation.
    ASSERT_TRUE(Link({u"LINK=Feed", u"SOURCE=ByRegion", u"DESTINATION=Other", u"FIELD=[Extra].[Extra]"})
                    .starts_with("OK"));
    Write(Table(u"Other"), {N()}, {{0, 1}});
    // Each row is meant to fail for one reason, and the answer is compared whole. The first two
    // rows have no FIELD at all and still get the answer about the table, so the tables are
    // checked before the fields. The last row gives SUM twice, so that the valid Product doesn't
    // hide the unknown dimension.
    const struct {
        TStringList Input;
        const char* Answer;
    } cases[] = {
        {{u"LINK=X", u"SOURCE=Nope", u"DESTINATION=Other"}, "Error: Not found.|SOURCE=Nope"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Nope"}, "Error: Not found.|DESTINATION=Nope"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Sales", u"FIELD=[Amount].[Qty]"},
         "Error: Source/destination are equal."},
        // ByRegion feeds Other: it may not become a destination.
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]", u"SUM=Product"},
         "Error: Link is recursion."},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[X].[Y].[Z]", u"SUM=Product"},
         "Error: Invalid field.|Double=[X].[Y].[Z]"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Nope].[Amount]", u"SUM=Product"},
         "Error: Field not found.|Double=Nope"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"SUM=Product"}, "Error: No double field."},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Amount].[Amount]"},
         "Error: Dimension is missing.|Dimension=Product"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Amount].[Amount]", u"FIXED=[Product].[A]",
          u"SUM=Product"},
         "Error: Dimension already exists.|Dimension=Product"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Amount].[Extra]", u"SUM=Product"},
         "Error: Destination field is active|Double=Extra"},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Amount].[Amount]", u"SUM=Product",
          u"DERIVATION=TRUE"},
         "Error: Destination not empty"},
        // Product of Sales is fed by nothing of ByRegion.
        {{u"LINK=X", u"SOURCE=Monthly", u"DESTINATION=Sales", u"FIELD=[Amount].[Amount]", u"SUM=Month",
          u"DERIVATION=TRUE"},
         "Error: Dimension is missing for derivation."},
        {{u"LINK=X", u"SOURCE=Sales", u"DESTINATION=Daily", u"FIELD=[Amount].[Amount]", u"SUM=Product",
          u"SUM=Nope"},
         "Error: Dimension not in table.|Dimension=Nope"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Link(c.Input), c.Answer) << StrToUtf8(c.Input[1]);
        // A refused link must not stay in the list: Feed remains the one link after every row.
        EXPECT_EQ(Links().Count(), 1u);
    }
    // Nor may a refusal leave a half-made link behind in a storage. Sales was the source in many
    // of the rows and still has no source link, and Other has just the one from Feed.
    EXPECT_EQ(Table(u"Sales").Storage().SourceLinksCount(), 0);
    EXPECT_EQ(Table(u"Other").Storage().DestinationLinksCount(), 1);
    // Built from its start, the same chain is accepted.
    EXPECT_EQ(Link({u"LINK=Next", u"SOURCE=Sales", u"DESTINATION=Daily", u"FIELD=[Amount].[Amount]",
                    u"SUM=Product"})
                  .substr(0, 2),
              "OK");
    // Daily is a destination by now and may become a source all the same, because it is fed by a
    // plain link and isn't derived.
    EXPECT_EQ(Link({u"LINK=Chain", u"SOURCE=Daily", u"DESTINATION=Monthly", u"FIELD=[Amount].[Amount]"}).substr(0, 2),
              "OK");
}

TEST_F(LinkTest, DerivationOwnsItsRecordsAndCountsTheirSources) {
    TTable& sales = Table(u"Sales");
    TTable& byRegion = Table(u"ByRegion");
    // The source is filled first, while ByRegion stays empty, as a derivation demands. The link
    // then makes the North record itself, with 5 + 7 = 12.
    Write(sales, {N(), P(u"A")}, {{0, 5}});
    Write(sales, {N(), P(u"B")}, {{0, 7}});
    ASSERT_TRUE(Link({u"LINK=D", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product", u"DERIVATION=TRUE"})
                    .starts_with("OK"));
    EXPECT_EQ(Dump(byRegion), "North=12/0");
    // A source record with the value 0 still makes its derived record: what counts is that the
    // source record exists, not its amount.
    Write(sales, {S(), P(u"C")}, {{0, 0}});
    EXPECT_EQ(Dump(byRegion), "North=12/0|South=0/0");
    // An empty derived record is the link's: Clean leaves it.
    EXPECT_EQ(byRegion.Storage().Clean(), 0);
    // A derived table is no source.
    EXPECT_EQ(Link({u"LINK=X", u"SOURCE=ByRegion", u"DESTINATION=Other", u"FIELD=[Amount].[Amount]"}),
              "Error: Source is derivation.");
    // Fed twice, North survives one removal and goes with the second.
    sales.Storage().DeleteItems(Product, {Product.Items().FindItem(u"A")});
    // North had two sources, A and B. Without A one is left and the sum is 7; without B none is
    // left and the record goes. South remains, as its source record for C isn't touched.
    EXPECT_EQ(Dump(byRegion), "North=7/0|South=0/0");
    sales.Storage().DeleteItems(Product, {Product.Items().FindItem(u"B")});
    EXPECT_EQ(Dump(byRegion), "South=0/0");
    EXPECT_EQ(byRegion.Storage().Count(), 1);
    // Clearing the source empties the derived table.
    sales.Storage().Clear();
    EXPECT_EQ(byRegion.Storage().Count(), 0);
}

TEST_F(LinkTest, ChangesTravelAlongAChainAndTwoLinksIntoOneTable) {
    TTable& sales = Table(u"Sales");
    // ToDay is a plain link and makes no records, so Daily needs this empty one for North to
    // receive anything.
    Write(Table(u"Daily"), {Day(u"2024-01-05"), N()}, {});
    ASSERT_TRUE(Link({u"LINK=ToDay", u"SOURCE=Sales", u"DESTINATION=Daily", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    // Must come after ToDay: once Daily is a source it is refused as a destination. This link is a
    // derivation, so Monthly gets its records from those of Daily.
    ASSERT_TRUE(Link({u"LINK=ToMonth", u"SOURCE=Daily", u"DESTINATION=Monthly", u"FIELD=[Amount].[Amount]",
                      u"DERIVATION=TRUE"})
                    .starts_with("OK"));
    // One write has to pass through two links: 5 goes from Sales to the January day in Daily and
    // from there to January in Monthly.
    Write(sales, {N(), P(u"A")}, {{0, 5}, {1, 2}});
    EXPECT_EQ(Dump(Table(u"Monthly")), "2024-01:North=5");

    // A derivation and a plain link from one source into one table: the record the derivation
    // makes pulls the plain link's sum from the source while the source's write is under way.
    ASSERT_TRUE(Link({u"LINK=D", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product", u"DERIVATION=TRUE"})
                    .starts_with("OK"));
    ASSERT_TRUE(Link({u"LINK=Q", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Qty].[Extra]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    // The record made by D also receives the sum of Q: Amount 5 from D and Extra 2 from Q.
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=5/2");
    // South is new in both tables. D makes its record, which then pulls Extra from Sales, where
    // the new Qty 3 may already stand, and Q has the same write to pass on. The 3 must count once.
    Write(sales, {S(), P(u"C")}, {{0, 1}, {1, 3}});
    Write(sales, {S(), P(u"B")}, {{0, 4}, {1, 1}});
    EXPECT_EQ(Dump(sales), "North:A=5/2|South:B=4/1|South:C=1/3");
    // For South, Amount is 1 + 4 = 5 and Extra is 3 + 1 = 4. If the first write were both pulled
    // and pushed, Extra would be 3 + 3 + 1 = 7.
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=5/2|South=5/4");
}

TEST_F(LinkTest, DaysFeedTheirMonthAndAMonthReachesEveryDayOfIt) {
    TTable& daily = Table(u"Daily");
    TTable& monthly = Table(u"Monthly");
    // Two days of January and one of February, so that the sums show both the adding up, 2 + 3 =
    // 5, and the border between months.
    Write(daily, {Day(u"2024-01-05"), N()}, {{0, 2}});
    Write(daily, {Day(u"2024-01-20"), N()}, {{0, 3}});
    Write(daily, {Day(u"2024-02-01"), N()}, {{0, 4}});
    // Day onto Month needs neither FIXED nor SUM.
    ASSERT_TRUE(Link({u"LINK=ToMonth", u"SOURCE=Daily", u"DESTINATION=Monthly", u"FIELD=[Amount].[Amount]",
                      u"DERIVATION=TRUE"})
                    .starts_with("OK"));
    EXPECT_EQ(Dump(monthly), "2024-01:North=5|2024-02:North=4");
    Write(daily, {Day(u"2024-01-07"), N()}, {{0, 1}});
    EXPECT_EQ(Dump(monthly), "2024-01:North=6|2024-02:North=4");

    // The other way, a plain link adds a month's change to every day of it and makes no day.
    TTable& months = Create(Db, {u"TABLE=Months", u"DIMENSION=Month,Region", u"DOUBLE=Amount"});
    TTable& days = Create(Db, {u"TABLE=Days", u"DIMENSION=Day,Region", u"DOUBLE=Amount"});
    // The days start with 1 so that the takeover shows. The link sets its Double to what the
    // source gives, and Months is empty when the link is made, so January ends at 10 and not 11,
    // and February at 0.
    Write(days, {Day(u"2024-01-05"), N()}, {{0, 1}});
    Write(days, {Day(u"2024-01-06"), N()}, {{0, 1}});
    Write(days, {Day(u"2024-02-01"), N()}, {{0, 1}});
    ASSERT_TRUE(
        Link({u"LINK=ToDay", u"SOURCE=Months", u"DESTINATION=Days", u"FIELD=[Amount].[Amount]"}).starts_with("OK"));
    Write(months, {Month(u"2024-01"), N()}, {{0, 10}});
    EXPECT_EQ(Dump(days), "2024-01-05:North=10|2024-01-06:North=10|2024-02-01:North=0");
    // A new day pulls its month.
    Write(days, {Day(u"2024-01-09"), N()}, {});
    EXPECT_EQ(Dump(days), "2024-01-05:North=10|2024-01-06:North=10|2024-01-09:North=10|2024-02-01:North=0");
}

// A link made over a filled source gives what the same link made first and then fed record by
// record gives: the records, the sums, and for a derivation the count of sources behind each record.
TEST_F(LinkTest, AFillOverRecordsEqualsPushingThemOneByOne) {
    // There are two pairs of tables of the same shape. The pushed ones are linked while Daily is
    // empty and follow every write; the filled ones are linked after all the writes. Whatever a
    // pair shows must be equal. Month is reached from Day by conversion, so no link here names it.
    TTable& daily = Table(u"Daily");
    TTable& pushed = Create(Db, {u"TABLE=Pushed", u"DIMENSION=Month,Region", u"DOUBLE=Amount"});
    TTable& filled = Create(Db, {u"TABLE=Filled", u"DIMENSION=Month,Region", u"DOUBLE=Amount"});
    TTable& pushedNorth = Create(Db, {u"TABLE=PushedNorth", u"DIMENSION=Month", u"DOUBLE=Amount,Other"});
    TTable& filledNorth = Create(Db, {u"TABLE=FilledNorth", u"DIMENSION=Month", u"DOUBLE=Amount,Other"});
    // The plain links add into records that exist, some of them months nothing feeds.
    for (const char16_t* month : {u"2024-01", u"2024-02", u"2024-03", u"2024-07", u"2025-01"}) {
        // Writes the Double no link feeds, so each record exists before the links are made. The
        // months 2024-07 and 2025-01 get no source records and must come out alike in both tables.
        Write(pushedNorth, {Month(month)}, {{1, 1}});
        Write(filledNorth, {Month(month)}, {{1, 1}});
    }
    // With derivation, Month and Region both have their level in the destination. Without it the
    // destination has Month alone, and Region is settled by fixing it on North.
    const auto link = [&](const char16_t* name, const char16_t* destination, bool derivation) {
        TStringList input{TString(u"LINK=") + name, u"SOURCE=Daily", TString(u"DESTINATION=") + destination,
                          u"FIELD=[Amount].[Amount]"};
        input.push_back(derivation ? u"DERIVATION=TRUE" : u"FIXED=[Region].[North]");
        return Link(std::move(input));
    };
    ASSERT_TRUE(link(u"P1", u"Pushed", true).starts_with("OK"));
    ASSERT_TRUE(link(u"P2", u"PushedNorth", false).starts_with("OK"));
    // Quarters add exactly, so the two orders of addition give the same sums.
    uint32_t seed = 7;
    // A small generator with a fixed start, so a failure can be repeated. The unsigned arithmetic
    // wraps at 32 bits, which is well defined. The low 8 bits are dropped because they repeat
    // after few steps in this kind of generator, which the small remainders taken below would
    // show. The results lie between 0 and 999.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000u; };
    const auto day = [&](uint32_t month, uint32_t date) {
        // Day 7 of month 2 becomes "2024-02-07". The month is written behind a fixed 0 and so must
        // have one digit.
        return Day((u"2024-0" + IntToStr(month) + (date < 10 ? u"-0" : u"-") + IntToStr(date)).c_str());
    };
    for (int i = 0; i < 600; ++i) {
        // Months 1 to 4 and dates 1 to 28, which every month has. That makes 4 * 28 * 2 = 224
        // possible records for 600 writes, so many hit an existing one, and the add flag sums them
        // up. C++ doesn't fix the order in which arguments draw their numbers, but both tables of
        // a pair get the same Daily either way.
        const int32_t item = day(1 + next() % 4, 1 + next() % 28);
        Write(daily, {item, next() % 2 ? N() : S()}, {{0, static_cast<double>(next()) / 4}}, true);
    }
    // From here the same links are made over the finished source, so the fill has to reach what
    // the single writes gave.
    ASSERT_TRUE(link(u"F1", u"Filled", true).starts_with("OK"));
    ASSERT_TRUE(link(u"F2", u"FilledNorth", false).starts_with("OK"));
    EXPECT_EQ(Dump(filled), Dump(pushed));
    EXPECT_EQ(Dump(filledNorth), Dump(pushedNorth));
    // Four months with two regions each: the days have been gathered into their months, and every
    // pair has been drawn at least once.
    EXPECT_EQ(filled.Storage().Count(), 4 * 2);

    // The counts: each month's records go with its last source day, in both.
    TDimension& days = *Db.Dimensions().DayDimension();
    TItemArray january;
    // Takes all 28 dates the loop could have drawn, so no source record of January is left.
    for (uint32_t date = 1; date <= 28; ++date) january.push_back(static_cast<TItem*>(days.Items().FindIdentifier(day(1, date))));
    daily.Storage().DeleteItems(days, january);
    // Equal sums don't prove equal source counts. With a count too high in the filled table,
    // January would stay behind with 0; with one too low, it would have gone too early.
    // FilledNorth is plain and keeps its January record.
    EXPECT_EQ(Dump(filled), Dump(pushed));
    EXPECT_EQ(Dump(filledNorth), Dump(pushedNorth));
    EXPECT_EQ(Dump(filled).find("2024-01"), std::string::npos) << Dump(filled);

    // A coarser source feeding a finer destination is pushed record by record.
    TTable& months = Create(Db, {u"TABLE=Months", u"DIMENSION=Month,Region", u"DOUBLE=Amount"});
    TTable& byDay = Create(Db, {u"TABLE=Days", u"DIMENSION=Day,Region", u"DOUBLE=Amount"});
    // The source is filled before the link is made, so this goes through the fill and not through
    // a later write. The days' own 1 gives way to 10 in January and to 0 in February, which has no
    // source.
    Write(months, {Month(u"2024-01"), N()}, {{0, 10}});
    Write(byDay, {Day(u"2024-01-05"), N()}, {{0, 1}});
    Write(byDay, {Day(u"2024-02-01"), N()}, {{0, 1}});
    ASSERT_TRUE(
        Link({u"LINK=ToDay", u"SOURCE=Months", u"DESTINATION=Days", u"FIELD=[Amount].[Amount]"}).starts_with("OK"));
    EXPECT_EQ(Dump(byDay), "2024-01-05:North=10|2024-02-01:North=0");
}

TEST_F(LinkTest, WritersAreToldWhichDoubleALinkFeeds) {
    // L1 is made first but feeds the second Double, and L0 afterwards feeds the first. The list
    // read below must follow the Doubles and not the order of creation.
    ASSERT_TRUE(Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Extra]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    ASSERT_TRUE(Link({u"LINK=L0", u"SOURCE=Other", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]"})
                    .starts_with("OK"));
    const TTableStorage& storage = Table(u"ByRegion").Storage();
    THttpCommandStrings output;
    // Index 1 is Extra. The answer names the Double and the link that feeds it, so a writer can
    // see which link stands in the way.
    EXPECT_FALSE(storage.CheckDestinationLinks(output, std::vector<TStorageDouble>{{1, 5.0}}));
    EXPECT_EQ(Lines(output), "Error: Link is active.|Double=Extra|Link=L1");
    THttpCommandStrings fine;
    // Sales is the destination of no link, so the check passes even for index 7, which Sales
    // doesn't have. It looks for links and doesn't check the index.
    EXPECT_TRUE(Table(u"Sales").Storage().CheckDestinationLinks(fine, std::vector<TStorageDouble>{{7, 1.0}}));
    // The field name is matched without regard to case or to blanks around it.
    EXPECT_TRUE(storage.CheckDestinationLinkField(u" extra "));
    TLinkInfoArray infos;
    storage.LoadDestinationLinkInfos(infos);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Field, u"Amount");
    EXPECT_EQ(infos[0].Link->Name(), u"L0");
    EXPECT_EQ(infos[1].Field, u"Extra");
}

TEST_F(LinkTest, RecordWritesIntoAFedDoubleAreRefused) {
    ASSERT_TRUE(Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    // A record for the writes that change or spread over existing ones; each refusal leaves it as is.
    Write(Table(u"ByRegion"), {N()}, {{1, 3}});
    ASSERT_EQ(Dump(Table(u"ByRegion")), "North=0/3");
    using TOperation = void (TTableRecords::*)(const TRecordRequest&, TDataCommand&);
    // A pointer to the method lets one loop drive all the record commands. The rows put Amount
    // into each role that writes: value, copy, factor, percent, distribution and target. Some name
    // Extra first, so the check has to go through the whole list and not stop at the first Double.
    const struct {
        TOperation Operation;
        TStringList Input;
    } cases[] = {
        {&TTableRecords::SetRecord, {u"ITEM=[Region].[North]", u"VALUE=[Amount].[10]"}},
        {&TTableRecords::SetRecords, {u"RECORD=[I].[Region].[North],[V].[Extra].[1],[V].[Amount].[2]"}},
        {&TTableRecords::UpdateRecords, {u"VALUE=[Amount].[3]"}},
        {&TTableRecords::UpdateRecords, {u"COPY=[Amount].[Extra]"}},
        {&TTableRecords::UpdateRecords, {u"FACTOR=[Amount].[2]"}},
        {&TTableRecords::UpdateRecords, {u"DISTRIBUTION=[Amount].[1]"}},
        {&TTableRecords::CreateRecords, {u"FILTER=[Region].[South]", u"VALUE=[Extra].[1],[Amount].[4]"}},
        {&TTableRecords::CreateRecords, {u"FILTER=[Region].[South]", u"FACTOR=[Amount].[2]"}},
        {&TTableRecords::ChangeRecords, {u"CHANGE=[Region].[North].[South]", u"VALUE=[Amount].[5]"}},
        {&TTableRecords::ChangeRecords, {u"CHANGE=[Region].[North].[South]", u"PERCENT=[Amount].[50]"}},
        {&TTableRecords::SpreadRecords, {u"FILTER=[Region].[North]", u"VALUE=[Amount].[6]"}},
        {&TTableRecords::SpreadRecords, {u"FILTER=[Region].[North]", u"DISTRIBUTION=[Amount].[1]"}},
        {&TTableRecords::SpreadRecords, {u"CREATE=TRUE", u"FILTER=[Region].[South]", u"TARGET=[Amount].[7]"}},
        {&TTableRecords::SetTreeRecords, {u"ITEM=[Region].[North]", u"FACTOR=[Amount].[2]"}},
        {&TTableRecords::SetTreeRecords, {u"ITEM=[Region].[North]", u"VALUE=[Extra].[8]", u"TARGET=[Amount].[8]"}},
    };
    for (const auto& c : cases) {
        auto command = Db.Command(c.Input);
        test::RunBound(TTableRecords(Table(u"ByRegion")), c.Operation, *command);
        EXPECT_EQ(Lines(command->Output()), "Error: Link is active.|Double=Amount|Link=L1")
            << StrToUtf8(c.Input[0]) << " " << StrToUtf8(c.Input.back());
        // The refusal must come before the first write. In the rows that also write Extra, a late
        // check would leave that value behind, and the rows for South would leave a new record.
        EXPECT_EQ(Dump(Table(u"ByRegion")), "North=0/3") << StrToUtf8(c.Input.back());
    }
    // Copy Records onto the fed Double, from a table that holds a record to copy.
    Write(Table(u"Other"), {N()}, {{0, 7}});
    // The link feeds Amount from Sales, and this copy would write it from Other. The answer is the
    // same as for the commands above, and the 7 must not arrive.
    auto copy = Db.Command({u"SUM=[Amount].[Amount]"});
    TRecordsCopy(Table(u"Other"), Table(u"ByRegion"), 1000).Load(TRecordRequest::Bind(*copy), *copy);
    EXPECT_EQ(Lines(copy->Output()), "Error: Link is active.|Double=Amount|Link=L1");
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=0/3");
    // Lookup Records fills the fed Double from another table.
    auto lookup = Db.Command({u"SUM=[Extra].[Extra],[Amount].[Amount]", u"DIMENSION=Region"});
    test::RunBound(TRecordLookup(Table(u"ByRegion"), Table(u"Other")), &TRecordLookup::LookupRecords, *lookup);
    EXPECT_EQ(Lines(lookup->Output()), "Error: Link is active.|Double=Amount|Link=L1");
    EXPECT_EQ(Dump(Table(u"ByRegion")), "North=0/3");
    // The other Double stays free.
    auto command = Db.Command({u"ITEM=[Region].[North]", u"VALUE=[Extra].[4]"});
    // The refusal goes by the Double and not by the table: the same command that failed for Amount
    // is accepted for Extra.
    test::RunBound(TTableRecords(Table(u"ByRegion")), &TTableRecords::SetRecord, *command);
    EXPECT_TRUE(Lines(command->Output()).starts_with("OK")) << Lines(command->Output());
}

TEST_F(LinkTest, DimensionEditsOfALinkedTableAreRefused) {
    ASSERT_TRUE(Link({u"LINK=L1", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product"})
                    .starts_with("OK"));
    // Source and destination alike, empty; the link is refused before any check of the dimensions.
    for (const char16_t* name : {u"Sales", u"ByRegion"}) {
        TTable& table = Table(name);
        // Each edit has its own output, so each answer can be compared whole.
        THttpCommandStrings created, deleted, moved;
        int32_t count = 0;
        EXPECT_FALSE(table.CreateDimensions({&Product}, created, count));
        EXPECT_EQ(Lines(created), "Error: Link is active.") << StrToUtf8(name);
        EXPECT_FALSE(table.DeleteDimensions({&Region}, deleted, count));
        EXPECT_EQ(Lines(deleted), "Error: Link is active.") << StrToUtf8(name);
        EXPECT_FALSE(table.MoveDimension(TTableMoveDirection::mdDown, Region, moved));
        EXPECT_EQ(Lines(moved), "Error: Link is active.") << StrToUtf8(name);
    }
    // The level counts are the ones the tables were created with, so no edit was carried out in
    // part before its refusal.
    EXPECT_EQ(Table(u"Sales").Storage().DimensionsCount(), 2);
    EXPECT_EQ(Table(u"ByRegion").Storage().DimensionsCount(), 1);
    // A table without links takes the same edit.
    THttpCommandStrings output;
    int32_t added = 0;
    // Other is in no link and empty, like the refused tables but for the link, which shows that
    // the link alone was the reason.
    EXPECT_TRUE(Table(u"Other").CreateDimensions({&Product}, output, added)) << Lines(output);
    EXPECT_EQ(added, 1);
    // Records come first: a linked table holding one is "not empty".
    Write(Table(u"Sales"), {N(), P(u"A")}, {{0, 1}});
    THttpCommandStrings full;
    // Sales is both linked and filled now, and the one answer is about the records.
    EXPECT_FALSE(Table(u"Sales").MoveDimension(TTableMoveDirection::mdDown, Region, full));
    EXPECT_EQ(Lines(full), "Error: Table not empty.");
}

TEST_F(LinkTest, ShowLinkFieldsListsDimensionsThenPairs) {
    TTable& cube = Create(Db, {u"TABLE=Cube", u"DIMENSION=Region,Product,Month", u"DOUBLE=Amount,Qty"});
    (void)cube;
    // Brings the three kinds of dimension into one link: Region is summed, Product is fixed on B,
    // and Month goes to the level of the same name. Two source Doubles may go into one destination
    // Double when the same link carries both.
    ASSERT_TRUE(Link({u"LINK=L", u"SOURCE=Cube", u"DESTINATION=Monthly", u"FIELD=[Amount].[Amount],[Qty].[Amount]",
                      u"SUM=Region", u"FIXED=[Product].[B]"})
                    .starts_with("OK"));
    auto command = Db.Command({u"LINK=L"}, {{u"Kind", TFieldKind::fkString},
                                            {u"Source", TFieldKind::fkString},
                                            {u"Destination", TFieldKind::fkString},
                                            {u"Fixed", TFieldKind::fkString}});
    Links().ShowLinkFields(u"L", *command);
    // The dimensions come in the order of the source table and then the pairs in the order of
    // FIELD. A source level without a counterpart has its kind in the Destination column, and the
    // Fixed column is filled for the fixed one alone. That makes 3 + 2 = 5 records.
    EXPECT_EQ(test::Records(*command),
              "[[\"Dimension\",\"Region\",\"<Sum>\",\"\"],[\"Dimension\",\"Product\",\"<Fixed>\",\"B\"],"
              "[\"Dimension\",\"Month\",\"Month\",\"\"],[\"Double\",\"Amount\",\"Amount\",\"\"],"
              "[\"Double\",\"Qty\",\"Amount\",\"\"]]");
    EXPECT_EQ(Lines(command->Statistic()), "Records=5");
}

TEST_F(LinkTest, CascadesOfDoublesTablesAndItems) {
    TTable& sales = Table(u"Sales");
    // The link starts with the index pairs 0 to 0 and 1 to 1, and the steps below follow how these
    // indexes change. Unlike dimensions, Doubles of a linked table may be deleted and moved.
    ASSERT_TRUE(Link({u"LINK=L", u"SOURCE=Sales", u"DESTINATION=ByRegion",
                      u"FIELD=[Amount].[Amount],[Qty].[Extra]", u"SUM=Product"})
                    .starts_with("OK"));
    TLink& link = *Links().FindName(u"L");
    // A lower Double goes: the pair on it goes, the higher index moves down.
    THttpCommandStrings output;
    int32_t deleted = 0;
    // Without Amount the first pair is gone, and Qty moves from index 1 to 0 in Sales. Extra
    // hasn't moved, so the remaining pair is 0 to 1.
    ASSERT_TRUE(sales.DeleteDoubles({u"Amount"}, output, deleted)) << Lines(output);
    ASSERT_EQ(link.DoublesCount(), 1);
    EXPECT_EQ(link.Doubles()[0].Source, 0);
    EXPECT_EQ(link.Doubles()[0].Destination, 1);
    // Moving Doubles of the destination keeps the pair on its field.
    ASSERT_TRUE(Table(u"ByRegion").MoveDouble(TTableMoveDirection::mdUp, u"Extra", output)) << Lines(output);
    EXPECT_EQ(link.Doubles()[0].Destination, 0);
    // The link's only source Double goes, and the link with it.
    ASSERT_TRUE(sales.DeleteDoubles({u"Qty"}, output, deleted)) << Lines(output);
    // A link without pairs isn't kept. It has to leave the list and both storages, and the
    // reference taken above must not be used from here on.
    EXPECT_EQ(Links().Count(), 0u);
    EXPECT_EQ(sales.Storage().SourceLinksCount(), 0);
    EXPECT_EQ(Table(u"ByRegion").Storage().DestinationLinksCount(), 0);

    // A link fixed on an item goes with the item; a deleted table takes its links.
    ASSERT_TRUE(Link({u"LINK=F", u"SOURCE=Daily", u"DESTINATION=Other", u"FIELD=[Amount].[Amount]",
                      u"FIXED=[Day].[2024-01-01]"})
                    .starts_with("OK"));
    ASSERT_TRUE(Link({u"LINK=T", u"SOURCE=Monthly", u"DESTINATION=Other", u"FIELD=[Amount].[Extra]",
                      u"SUM=Month"})
                    .starts_with("OK"));
    // Removing Month takes T away, as its source Monthly is keyed by Month. F doesn't depend on
    // Month and stays, so one link is left.
    Db.Database->Tables().DeleteDimension(*Db.Dimensions().MonthDimension());
    EXPECT_EQ(Links().Count(), 1u);
    EXPECT_EQ(Table(u"Other").Storage().DestinationLinksCount(), 1);
    TDimension& product = Product;
    (void)product;
    // Goes through the table list and not through one storage, so links fixed on the item are
    // reached as well. Without its item F would have nothing to select by.
    Db.Database->Tables().DeleteItems(*Db.Dimensions().DayDimension(),
                                      {Db.Dimensions().DayDimension()->Items().FindItem(u"2024-01-01")});
    EXPECT_EQ(Links().Count(), 0u);
    EXPECT_EQ(Table(u"Other").Storage().DestinationLinksCount(), 0);
}

TEST_F(LinkTest, LinksComeBackFromTheirFiles) {
    // D sums two records and has a source count of 2 to save. P has a fixed item and the index
    // pair 1 to 1, so the two links together cover what a link file has to bring back.
    TTable& sales = Table(u"Sales");
    Write(sales, {N(), P(u"A")}, {{0, 5}});
    Write(sales, {N(), P(u"B")}, {{0, 7}});
    ASSERT_TRUE(Link({u"LINK=D", u"SOURCE=Sales", u"DESTINATION=ByRegion", u"FIELD=[Amount].[Amount]",
                      u"SUM=Product", u"DERIVATION=TRUE"})
                    .starts_with("OK"));
    ASSERT_TRUE(Link({u"LINK=P", u"SOURCE=Sales", u"DESTINATION=Other", u"FIELD=[Qty].[Extra]",
                      u"FIXED=[Product].[C]"})
                    .starts_with("OK"));
    {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    // Builds a second database and points it at the directory Db was saved to, so the files are
    // read by a model that shares no objects with Db. The output is handed back in both cases, and
    // a failed load gives a null pointer.
    const auto load = [&](std::string& output) {
        auto copy = std::make_unique<test::TModelDatabase>("LinkCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        const bool loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return loaded ? std::move(copy) : nullptr;
    };
    std::string output;
    auto copy = load(output);
    ASSERT_NE(copy, nullptr) << output;
    TLinkList& links = Links(copy.get());
    ASSERT_EQ(links.Count(), 2u);
    const TLink& derived = *links.FindName(u"D");
    EXPECT_TRUE(derived.Derivation());
    // Entry 1 is Product, the second level of Sales: summed in D, fixed in P.
    EXPECT_EQ(derived.Dimensions()[1].Kind, TLinkKind::lkSum);
    const TLink& plain = *links.FindName(u"P");
    EXPECT_FALSE(plain.Derivation());
    EXPECT_EQ(plain.Dimensions()[1].Kind, TLinkKind::lkFixed);
    EXPECT_EQ(plain.Dimensions()[1].Fixed->Name(), u"C");
    // Qty has index 1 in Sales and Extra has index 1 in Other.
    EXPECT_EQ(plain.Doubles()[0].Source, 1);
    EXPECT_EQ(plain.Doubles()[0].Destination, 1);
    TTable& salesCopy = Table(u"Sales", copy.get());
    EXPECT_EQ(salesCopy.Storage().SourceLinksCount(), 2);
    // The derivation count came back: North, fed twice, survives one removal.
    TDimension& product = *static_cast<TDimension*>(copy->Dimensions().FindNameHashIdentifier(u"Product"));
    // The item has to be looked up in the copy's own Product dimension, since an item of Db is an
    // object of the other model.
    salesCopy.Storage().DeleteItems(product, {product.Items().FindItem(u"A")});
    // 12 - 5 = 7 in a record that is still there. With a source count of 1 after the load, the
    // record would have gone with A.
    EXPECT_EQ(Dump(Table(u"ByRegion", copy.get()), copy.get()), "North=7/0");
    // The copy was loaded from the same directory, so it is let go before the files there are
    // changed.
    copy.reset();

    // A link whose object file is gone is dropped, and the load goes on.
    const fs::path dir = Db.Dir / "Links";
    // The file of a link is named after its number, so that is read from Db, where both links
    // still exist.
    const int32_t number = Links().FindName(u"P")->Number();
    fs::remove(dir / (std::to_string(number) + ".tdat"));
    copy = load(output);
    ASSERT_NE(copy, nullptr) << output;
    // D is the link that stays. P must also be missing from Other's storage, not just from the
    // list.
    EXPECT_EQ(Links(copy.get()).Count(), 1u);
    EXPECT_EQ(Table(u"Other", copy.get()).Storage().DestinationLinksCount(), 0);
    copy.reset();

    // A Destination beyond the destination's dimensions fails the load.
    const int32_t derivedNumber = Links().FindName(u"D")->Number();
    // Replaces the file of D with one that can be read to its end but has a wrong value. The keys
    // and values must be written in the order the loader expects, so that the load fails on the
    // value and not on the form. There are two dimension entries, one for each level of Sales.
    test::WriteObjectFile(dir / (std::to_string(derivedNumber) + ".tdat"), [&](TFileWriter& writer) {
        writer.WriteString(u"Tables");
        writer.WriteInteger(sales.Number());
        writer.WriteInteger(Table(u"ByRegion").Number());
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(2);
        writer.WriteString(u"Dest");
        writer.WriteInteger(-1);
        // ByRegion has one level, so 0 is the one index that would fit; 5 lies beyond it.
        writer.WriteInteger(5);
        writer.WriteString(u"Sum");
        writer.WriteInteger(-1);
        writer.WriteInteger(-1);
        writer.WriteString(u"End");
    });
    // The file of P is still missing, but the load before this one got past that, so the failure
    // comes from D.
    copy = load(output);
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(output.starts_with("Error: Reading file.")) << output;
    // The answer must say which link couldn't be read. The lines written above hold no name, so
    // "Name=D" has to come from elsewhere. The text after "Message=" is left open, and the test
    // asks just that it is there.
    EXPECT_NE(output.find("Number=" + std::to_string(derivedNumber)), std::string::npos) << output;
    EXPECT_NE(output.find("Name=D"), std::string::npos) << output;
    EXPECT_NE(output.find("Message="), std::string::npos) << output;
}

}  // namespace
}  // namespace molvex

// Lookup Records over many records: what one request costs the lookup table.
#include <gtest/gtest.h>

#include <string>

#include "foundation/UtilString.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/write/TableRecords.h"
#include "support/ModelDatabase.h"
#include "support/RecordRequest.h"
#include "unit/model/TreeTestSupport.h"

namespace molvex {
namespace {

TString Numbered(const char16_t* prefix, int32_t count) {
    TString list;
    for (int32_t index = 1; index <= count; ++index)
        list += (index > 1 ? u"," : u"") + TString(prefix) + IntToStr(index);
    return list;
}

// Targets keyed by Key (100 items) and Other (2,000 items) holds all 200,000 records, Value -1 in
// each; Prices keyed by Key holds the Price n for the key Kn.
class RecordLookupTest : public ::testing::Test {
protected:
    RecordLookupTest() {
        THttpCommandStrings output;
        int32_t added = 0;
        EXPECT_TRUE(Targets.CreateDimensions({&Key, &Other}, output, added));
        EXPECT_TRUE(Targets.CreateDoubles({u"Value"}, output, added));
        EXPECT_TRUE(Prices.CreateDimensions({&Key}, output, added));
        EXPECT_TRUE(Prices.CreateDoubles({u"Price"}, output, added));
        EXPECT_EQ(test::Lines(output), "");
        for (int32_t index = 0; index < kKeys; ++index) {
            const int32_t items[] = {Key.Items().Item(static_cast<size_t>(index)).Number()};
            const TStorageDouble doubles[] = {{0, static_cast<double>(index + 1)}};
            bool isNew = false;
            Prices.Storage().SetTableRecord(items, doubles, {}, false, isNew);
        }
        auto create = Db.Command({u"VALUE=[Value].[-1]"});
        test::RunBound(TTableRecords(Targets), &TTableRecords::CreateRecords, *create);
        EXPECT_EQ(test::Answer(*create), "OK|Records=200000|NewRecords=200000");
    }

    // The answer of Lookup Records on Targets from Prices, and the lookups it computed.
    std::string Lookup(TStringList input, int64_t& lookups) {
        auto command = Db.Command(std::move(input));
        TRecordLookup lookup(Targets, Prices);
        test::RunBound(lookup, &TRecordLookup::LookupRecords, *command);
        lookups = lookup.Lookups();
        return test::Answer(*command);
    }
    // The sum of Value over Targets.
    double ValueSum() {
        double sum = 0;
        Targets.Storage().Walk(
            [](int32_t, int32_t) { return true; },
            [&](const int32_t*, uint32_t record) { sum += Targets.Storage().DoubleValue(record, 0); });
        return sum;
    }

    static constexpr int32_t kKeys = 100;
    test::TModelDatabase Db{"RecordLookupTest"};
    TDimension& Key = Db.AddDimension(u"Key", Numbered(u"K", kKeys));
    TDimension& Other = Db.AddDimension(u"Other", Numbered(u"O", 2000));
    TTable Targets{*Db.Database};
    TTable Prices{*Db.Database};
};

// 200,000 records share 100 keys: 100 lookups, whatever CACHE says, each record given its key's
// price.
TEST_F(RecordLookupTest, EachDistinctKeyIsLookedUpOncePerRequest) {
    for (const char16_t* cache : {u"Cache=False", u"Cache=True"}) {
        SCOPED_TRACE(StrToUtf8(cache));
        int64_t lookups = -1;
        EXPECT_EQ(Lookup({u"Sum=[Value].[Price]", u"Dimension=Key", cache}, lookups), "OK|Records=200000");
        EXPECT_EQ(lookups, kKeys);
        // 2,000 records of each key Kn with the price n.
        EXPECT_EQ(ValueSum(), 2000.0 * (kKeys * (kKeys + 1) / 2));
    }
}

// A lookup that fills no field changes no record and reads nothing.
TEST_F(RecordLookupTest, ALookupWithoutFieldsDoesNothing) {
    int64_t lookups = -1;
    EXPECT_EQ(Lookup({u"Dimension=Key", u"Cache=False"}, lookups), "OK|Records=0");
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(ValueSum(), -200000.0);
}

}  // namespace
}  // namespace molvex

/*
 * Checks the list of client addresses and ranges that decides who may connect. Texts are added in
 * several forms, stored normalised and sorted, and then compared as texts or tried with CheckIp.
 * Failing calls are checked for their message and for leaving the list as it was.
 */
#include <gtest/gtest.h>

#include "foundation/UtilString.h"
#include "server/IpRangeList.h"
#include "server/UtilIp.h"

namespace molvex {
namespace {

std::string Utf8(const TString& text) { return StrToUtf8(text); }

// Gives the stored texts in list order, so one comparison covers content, sorting and normalised
// spelling.
TStringList Texts(const TIpRangeList& list) {
    TStringList texts;
    for (size_t i = 0; i < list.Count(); ++i) texts.push_back(list.Strings(i));
    return texts;
}

// A failed assertion ends only this helper, not the test that called it; the failure is still
// reported.
void Add(TIpRangeList& list, TStringView text) {
    TString error;
    ASSERT_TRUE(list.AddRange(text, error)) << Utf8(error);
}

TEST(IpRangeListTest, EmptyListAllowsEveryClient) {
    TIpRangeList list;
    // Emptiness is decided before validity: even "localhost" and an empty text pass, which a
    // filled list refuses further down.
    for (const char16_t* ip : {u"203.0.113.7", u"::1", u"localhost", u""}) EXPECT_TRUE(list.CheckIp(ip)) << Utf8(ip);
}

TEST(IpRangeListTest, CheckIpMatchesRangesAndSingleAddressesOfTheClientsVersion) {
    TIpRangeList list;
    for (const char16_t* text : {u"10.0.0.9-10.0.0.1", u"192.168.1.50", u"255.255.255.255 - 255.255.255.0",
                                 u"fe80::1 - fe80::ff", u"2001:db8::1", u"::2 - ::5"})
        Add(list, text);
    const struct {
        TString Ip;
        bool Allowed;
    } cases[] = {
        {u"10.0.0.1", true},
        {u"10.0.0.5", true},
        {u"10.0.0.9", true},
        {u"10.0.0.0", false},
        {u"10.0.0.10", false},
        {u"192.168.1.50", true},
        {u" 192.168.1.50\r\n", true},
        {u"192.168.1.49", false},
        {u"192.168.1.51", false},
        {u"255.255.255.0", true},
        {u"255.255.255.255", true},
        {u"255.255.254.255", false},
        {u"fe80::1", true},
        {u"fe80::a", true},
        {u"FE80::FF", true},
        {u"fe80::0", false},
        {u"fe80::100", false},
        {u"fe81::1", false},
        {u"2001:DB8::1", true},
        {u"2001:db8::2", false},
        {u"::3", true},
        {u"::1", false},
        {u"::6", false},
        // The other version's fields of a range are zero; they must not match.
        {u"0.0.0.0", false},
        {u"0.0.0.3", false},
        {u"::", false},
        // An IPv4-mapped text is read as the IPv4 address it carries.
        {u"::ffff:10.0.0.5", true},
        {u"::ffff:10.0.0.10", false},
        {u"localhost", false},
        {u"", false},
        {u"10.0.0.256", false},
        {u"fe80::1%eth0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(list.CheckIp(c.Ip), c.Allowed) << Utf8(c.Ip);
}

TEST(IpRangeListTest, MappedIpv4TextNeverMatchesAnIpv6Range) {
    TIpRangeList list;
    Add(list, u"::ffff:0:0 - ::ffff:ffff:ffff");
    EXPECT_TRUE(list.CheckIp(u"::ffff:a00:5"));
    EXPECT_FALSE(list.CheckIp(u"::ffff:10.0.0.5"));
}

TEST(IpRangeListTest, KeepsNormalisedTextsSortedAndEachOnce) {
    TIpRangeList list;
    Add(list, u"fe80::1 - fe80::ff");
    Add(list, u"10.0.0.9-10.0.0.1");
    Add(list, u" 10.0.0.1 - 10.0.0.1 ");
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.1", u"10.0.0.1 - 10.0.0.9", u"FE80::1 - FE80::FF"}));
    EXPECT_FALSE(list[0].IsRange());
    EXPECT_EQ(list[0].EndIp(), u"");

    // Duplicates are found after normalising: blanks, letter case and the order of the two ends
    // make no difference.
    for (const char16_t* same : {u"10.0.0.1", u"10.0.0.1 - 10.0.0.9", u"10.0.0.9 -10.0.0.1", u"FE80::FF-fe80::1"}) {
        TString error;
        EXPECT_FALSE(list.AddRange(same, error)) << Utf8(same);
        EXPECT_EQ(error, u"Client Ip already exists.");
    }
    EXPECT_EQ(list.Count(), 3u);

    // Preset to a value that cannot be right, so that Find has to write the position.
    size_t index = 99;
    EXPECT_TRUE(list.Find(u"fe80::1 - fe80::ff", index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(list.Find(u"10.0.0.2", index));
}

TEST(IpRangeListTest, EveryAddFormEndsInTheSameList) {
    TIpRangeList list;
    TString error;
    EXPECT_TRUE(list.AddRange(u"10.0.0.3"));
    EXPECT_TRUE(list.AddRange(u"10.0.0.9", u"10.0.0.5", error));
    TIpRangeData data;
    ASSERT_TRUE(ParseIpRange(u"fe80::1", data, error));
    // The forms with and without an error text have to agree: the first adds, the next two refuse
    // the same data as a duplicate.
    EXPECT_TRUE(list.AddRange(data));
    EXPECT_FALSE(list.AddRange(data));
    EXPECT_FALSE(list.AddRange(data, error));
    EXPECT_EQ(error, u"Client Ip already exists.");
    EXPECT_FALSE(list.AddRange(u"10.0.0.5", u"10.0.0.9", error));
    EXPECT_EQ(error, u"Client Ip already exists.");
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.3", u"10.0.0.5 - 10.0.0.9", u"FE80::1"}));
}

TEST(IpRangeListTest, AddFailsWithTheParserMessageAndChangesNothing) {
    TIpRangeList list;
    // One entry is present from the start, so that the final comparison shows whether a failed add
    // damaged the list.
    Add(list, u"10.0.0.1");
    const struct {
        TString Text;
        TString Error;
    } cases[] = {
        {u"localhost", u"Client IP 'LOCALHOST' is invalid."},
        {u"10.0.0.1 - fe80::1", u"The IP versions of '10.0.0.1' and 'FE80::1' are different."},
        {u"10.0.0.2 - 10.0.0.300", u"Client IP '10.0.0.300' is invalid."},
    };
    for (const auto& c : cases) {
        TString error;
        EXPECT_FALSE(list.AddRange(c.Text, error)) << Utf8(c.Text);
        EXPECT_EQ(error, c.Error);
        EXPECT_FALSE(list.AddRange(c.Text));
    }
    TString error;
    EXPECT_FALSE(list.AddRange(u"10.0.0.2", u"fe80::1", error));
    EXPECT_EQ(error, u"The IP versions of '10.0.0.2' and 'FE80::1' are different.");
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.1"}));
}

TEST(IpRangeListTest, EditRangeReplacesAndResorts) {
    TIpRangeList list;
    Add(list, u"10.0.0.1");
    Add(list, u"10.0.0.2");
    Add(list, u"10.0.0.3");
    TString error;

    // An entry may be replaced by its own text; it does not count as a duplicate of itself.
    EXPECT_TRUE(list.EditRange(0, u" 10.0.0.1 ", error));
    EXPECT_EQ(error, u"");
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.1", u"10.0.0.2", u"10.0.0.3"}));

    EXPECT_FALSE(list.EditRange(0, u"10.0.0.2", error));
    EXPECT_EQ(error, u"Client Ip already exists.");
    EXPECT_FALSE(list.EditRange(0, u"fe80::", u"10.0.0.9", error));
    EXPECT_EQ(error, u"The IP versions of 'FE80::' and '10.0.0.9' are different.");
    EXPECT_FALSE(list.EditRange(1, u"nowhere", error));
    EXPECT_EQ(error, u"Client IP 'NOWHERE' is invalid.");
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.1", u"10.0.0.2", u"10.0.0.3"}));

    // The edited range moves to its sorted place and the old address no longer passes.
    EXPECT_TRUE(list.EditRange(0, u"10.0.0.9", u"10.0.0.7", error));
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.2", u"10.0.0.3", u"10.0.0.7 - 10.0.0.9"}));
    EXPECT_FALSE(list.CheckIp(u"10.0.0.1"));
    EXPECT_TRUE(list.CheckIp(u"10.0.0.8"));
    EXPECT_TRUE(list[2].IsRange());
    EXPECT_EQ(list[2].StartIp4(), 0x0A000007u);

    TIpRangeData data;
    ASSERT_TRUE(ParseIpRange(u"fe80::1", data, error));
    EXPECT_TRUE(list.EditRange(2, data, error));
    EXPECT_EQ(Texts(list), (TStringList{u"10.0.0.2", u"10.0.0.3", u"FE80::1"}));
    EXPECT_EQ(list[2].IpVersion(), TIdIPVersion::Id_IPv6);
    // The IPv4 start of the replaced range must not linger beside the new IPv6 one.
    EXPECT_EQ(list[2].StartIp4(), 0u);
    EXPECT_FALSE(list.CheckIp(u"10.0.0.8"));
    EXPECT_TRUE(list.CheckIp(u"fe80::1"));

    // With three entries the last valid position is 2, so this edit is refused and changes
    // nothing.
    EXPECT_FALSE(list.EditRange(3, u"10.0.0.4", error));
    EXPECT_EQ(list.Count(), 3u);
}

TEST(IpRangeListTest, ClearAllowsEveryClientAgain) {
    TIpRangeList list;
    Add(list, u"10.0.0.1");
    EXPECT_FALSE(list.CheckIp(u"10.0.0.2"));
    // The list is open again after Clear, so emptying it to lock clients out would do the
    // opposite.
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.CheckIp(u"10.0.0.2"));
}

}  // namespace
}  // namespace molvex

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/HttpServerContext.h"
#include "foundation/UtilString.h"
#include "server/UtilIp.h"

namespace molvex {
namespace {

using V = TIdIPVersion;

std::string Utf8(const TString& text) { return StrToUtf8(text); }

struct ParseCase {
    TString Text;
    TString Stored;
    bool IsRange;
    V Version;
    uint32_t StartIp4, EndIp4;
    TIdIPv6Address StartIp6, EndIp6;
};

TEST(UtilIpTest, ParseIpRangeNormalisesAndOrdersTheEnds) {
    const TIdIPv6Address zero = {};
    const ParseCase cases[] = {
        {u"10.0.0.9-10.0.0.1", u"10.0.0.1 - 10.0.0.9", true, V::Id_IPv4, 0x0A000001, 0x0A000009, zero, zero},
        {u" 10.0.0.1 - 10.0.0.1 ", u"10.0.0.1", false, V::Id_IPv4, 0x0A000001, 0, zero, zero},
        {u"10.0.\r\n0.1\r\n", u"10.0.0.1", false, V::Id_IPv4, 0x0A000001, 0, zero, zero},
        // Above 2^31 the order only holds unsigned.
        {u"200.0.0.1-10.0.0.1", u"10.0.0.1 - 200.0.0.1", true, V::Id_IPv4, 0x0A000001, 0xC8000001, zero, zero},
        {u"0.0.0.0 - 255.255.255.255", u"0.0.0.0 - 255.255.255.255", true, V::Id_IPv4, 0, 0xFFFFFFFF, zero, zero},
        {u"fe80::1 - fe80::ff",
         u"FE80::1 - FE80::FF",
         true,
         V::Id_IPv6,
         0,
         0,
         {0xFE80, 0, 0, 0, 0, 0, 0, 1},
         {0xFE80, 0, 0, 0, 0, 0, 0, 0xFF}},
        {u"fe80::ff-fe80::1",
         u"FE80::1 - FE80::FF",
         true,
         V::Id_IPv6,
         0,
         0,
         {0xFE80, 0, 0, 0, 0, 0, 0, 1},
         {0xFE80, 0, 0, 0, 0, 0, 0, 0xFF}},
        // Words compare unsigned, and the first differing word decides.
        {u"8000::-7fff::",
         u"7FFF:: - 8000::",
         true,
         V::Id_IPv6,
         0,
         0,
         {0x7FFF, 0, 0, 0, 0, 0, 0, 0},
         {0x8000, 0, 0, 0, 0, 0, 0, 0}},
        {u"2::-1::ffff",
         u"1::FFFF - 2::",
         true,
         V::Id_IPv6,
         0,
         0,
         {1, 0, 0, 0, 0, 0, 0, 0xFFFF},
         {2, 0, 0, 0, 0, 0, 0, 0}},
        {u"fe80::1", u"FE80::1", false, V::Id_IPv6, 0, 0, {0xFE80, 0, 0, 0, 0, 0, 0, 1}, zero},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        TIpRangeData data;
        TString error = u"stale";
        ASSERT_TRUE(ParseIpRange(c.Text, data, error)) << Utf8(error);
        EXPECT_EQ(error, u"");
        EXPECT_EQ(data.Text(), c.Stored);
        EXPECT_EQ(data.IsRange, c.IsRange);
        EXPECT_EQ(data.EndIp.empty(), !c.IsRange);
        EXPECT_EQ(data.IpVersion, c.Version);
        EXPECT_EQ(data.StartIp4, c.StartIp4);
        EXPECT_EQ(data.EndIp4, c.EndIp4);
        EXPECT_EQ(data.StartIp6, c.StartIp6);
        EXPECT_EQ(data.EndIp6, c.EndIp6);
    }
}

TEST(UtilIpTest, ParseIpRangeErrorsNameTheNormalisedEnd) {
    const struct {
        TString Text;
        TString Error;
    } cases[] = {
        {u"localhost", u"Client IP 'LOCALHOST' is invalid."},
        {u"", u"Client IP '' is invalid."},
        {u"-10.0.0.1", u"Client IP '' is invalid."},
        {u"10.0.0.256", u"Client IP '10.0.0.256' is invalid."},
        {u"10.0.0.1 - abc", u"Client IP 'ABC' is invalid."},
        {u"10.0.0.1-10.0.0.x", u"Client IP '10.0.0.X' is invalid."},
        {u"10.0.0.1-10.0.0.2-10.0.0.3", u"Client IP '10.0.0.2-10.0.0.3' is invalid."},
        {u"fe80::1 - gg::1", u"Client IP 'GG::1' is invalid."},
        {u"1::2::3", u"Client IP '1::2::3' is invalid."},
        {TString(u"10.0.0.1\0x", 10), u"Client IP '" + TString(u"10.0.0.1\0X", 10) + u"' is invalid."},
        {u"10.0.0.1 - fe80::1", u"The IP versions of '10.0.0.1' and 'FE80::1' are different."},
        {u"fe80::1-10.0.0.1", u"The IP versions of 'FE80::1' and '10.0.0.1' are different."},
        // The versions are compared before either end is parsed.
        {u"x.y - fe80::1", u"The IP versions of 'X.Y' and 'FE80::1' are different."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        TIpRangeData data;
        TString error;
        ASSERT_TRUE(ParseIpRange(u"10.0.0.1-10.0.0.2", data, error));
        EXPECT_FALSE(ParseIpRange(c.Text, data, error));
        EXPECT_EQ(error, c.Error);
        // A failed parse leaves the record empty, not half filled from the last one.
        EXPECT_EQ(data.Text(), u"");
        EXPECT_EQ(data.StartIp4, 0u);
        EXPECT_FALSE(data.IsRange);
    }
}

TEST(UtilIpTest, ParseIpRangeEndsTakesTheTwoEndsApart) {
    TIpRangeData data;
    TString error;
    ASSERT_TRUE(ParseIpRangeEnds(u"10.0.0.9", u" 10.0.0.1\n", data, error));
    EXPECT_EQ(data.Text(), u"10.0.0.1 - 10.0.0.9");
    ASSERT_TRUE(ParseIpRangeEnds(u"fe80::1", u"FE80::1", data, error));
    EXPECT_EQ(data.Text(), u"FE80::1");
    EXPECT_FALSE(data.IsRange);
    EXPECT_FALSE(ParseIpRangeEnds(u"10.0.0.1", u"fe80::1", data, error));
    EXPECT_EQ(error, u"The IP versions of '10.0.0.1' and 'FE80::1' are different.");
}

TEST(UtilIpTest, DetectIpVersionLooksForDotThenColon) {
    const struct {
        TString Text;
        bool Ok;
        V Version;
    } cases[] = {
        {u"1.2.3.4", true, V::Id_IPv4}, {u"::1", true, V::Id_IPv6},  {u"::FFFF:1.2.3.4", true, V::Id_IPv4},
        {u"x.", true, V::Id_IPv4},      {u"abc", false, V::Id_IPv4}, {u"", false, V::Id_IPv4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        V version = c.Version == V::Id_IPv4 ? V::Id_IPv6 : V::Id_IPv4;
        EXPECT_EQ(DetectIpVersion(c.Text, version), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(version, c.Version);
        }
    }
}

TEST(UtilIpTest, TryIp4ToNumber) {
    const struct {
        TString Text;
        bool Ok;
        uint32_t Number;
    } cases[] = {
        {u"0.0.0.0", true, 0},
        {u"10.0.0.1", true, 0x0A000001},
        {u"192.168.1.50", true, 0xC0A80132},
        {u"255.255.255.255", true, 0xFFFFFFFF},
        // The address a dual-stack socket reports for an IPv4 client.
        {u"::FFFF:10.0.0.5", true, 0x0A000005},
        {u"::ffff:a00:5", true, 0x0A000005},
        {u"::1.2.3.4", false, 0},
        {u"::1", false, 0},
        {u"1.2.3", false, 0},
        {u"1.2.3.4.5", false, 0},
        {u"256.0.0.1", false, 0},
        {u" 1.2.3.4", false, 0},
        {u"1.2.3.4\u00A0", false, 0},
        {TString(u"1.2.3.4\0", 8), false, 0},
        {u"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        uint32_t number = 12345;
        EXPECT_EQ(TryIp4ToNumber(c.Text, number), c.Ok);
        EXPECT_EQ(number, c.Number);
    }
}

TEST(UtilIpTest, TryIp6ToAddress) {
    const TIdIPv6Address zero = {};
    const struct {
        TString Text;
        bool Ok;
        TIdIPv6Address Words;
    } cases[] = {
        {u"::", true, zero},
        {u"::1", true, {0, 0, 0, 0, 0, 0, 0, 1}},
        {u"FE80::A", true, {0xFE80, 0, 0, 0, 0, 0, 0, 0xA}},
        {u"1:2:3:4:5:6:7:8", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
         true,
         {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {u"1::2::3", false, zero},
        {u"12345::", false, zero},
        {u"10.0.0.1", false, zero},
        {u"fe80::1%eth0", false, zero},
        {u"localhost", false, zero},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.Text));
        TIdIPv6Address words = {9, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(TryIp6ToAddress(c.Text, words), c.Ok);
        EXPECT_EQ(words, c.Words);
    }
}

TEST(UtilIpTest, IsLocalhostIpComparesExactly) {
    EXPECT_TRUE(IsLocalhostIp(u"127.0.0.1"));
    EXPECT_TRUE(IsLocalhostIp(u"::1"));
    for (const char16_t* other : {u"127.0.0.2", u"localhost", u" 127.0.0.1", u"0:0:0:0:0:0:0:1", u"::01", u""})
        EXPECT_FALSE(IsLocalhostIp(other)) << Utf8(other);
}

TEST(UtilIpTest, IpVersionNames) {
    EXPECT_EQ(IpVersionToText(V::Id_IPv4), u"Ip4");
    EXPECT_EQ(IpVersionToText(V::Id_IPv6), u"Ip6");
    EXPECT_EQ(TextToIpVersion(u"Ip6"), V::Id_IPv6);
    EXPECT_EQ(TextToIpVersion(u" iP6 "), V::Id_IPv6);
    for (const char16_t* other : {u"Ip4", u"Ip5", u"", u"Ip66"}) EXPECT_EQ(TextToIpVersion(other), V::Id_IPv4);
}

TEST(UtilIpTest, LocalIpLinesAreUniqueAndFoundByAddress) {
    TStringList list;
    AddLocalIp(list, V::Id_IPv4, u"10.0.0.5");
    AddLocalIp(list, V::Id_IPv6, u"fe80::1");
    AddLocalIp(list, V::Id_IPv6, u"FE80::1");
    AddLocalIp(list, V::Id_IPv4, u"10.0.0.5");
    EXPECT_EQ(list, (TStringList{u"Ip4=10.0.0.5", u"Ip6=fe80::1"}));

    V version = V::Id_IPv4;
    EXPECT_TRUE(FindLocalIp(list, u" FE80::1 ", version));
    EXPECT_EQ(version, V::Id_IPv6);
    EXPECT_TRUE(FindLocalIp(list, u"10.0.0.5", version));
    EXPECT_EQ(version, V::Id_IPv4);
    EXPECT_FALSE(FindLocalIp(list, u"10.0.0.6", version));
    EXPECT_TRUE(IsLocalIp(list, u"fe80::1"));
    EXPECT_FALSE(IsLocalIp(list, u"fe80::2"));
    EXPECT_FALSE(IsLocalIp(list, u""));

    // The first line with the address decides.
    TStringList both = {u"Ip6=1.2.3.4", u"Ip4=1.2.3.4"};
    EXPECT_TRUE(FindLocalIp(both, u"1.2.3.4", version));
    EXPECT_EQ(version, V::Id_IPv6);
}

TEST(UtilIpTest, ListLocalIpsRefillsWithTheMachineAddressesAndLoopback) {
    TStringList list = {u"Ip4=203.0.113.7", u"junk"};
    ListLocalIps(list);
    EXPECT_EQ(std::count(list.begin(), list.end(), u"Ip4=127.0.0.1"), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), u"Ip6=::1"), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), u"junk"), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        const TString& line = list[i];
        SCOPED_TRACE(Utf8(line));
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(StrSameNoTrim(list[j], line));
        const size_t equals = line.find(u'=');
        ASSERT_NE(equals, TString::npos);
        const TString name = line.substr(0, equals), address = line.substr(equals + 1);
        uint32_t ip4;
        TIdIPv6Address ip6;
        if (name == u"Ip4")
            EXPECT_TRUE(TryIp4ToNumber(address, ip4));
        else if (name == u"Ip6")
            EXPECT_TRUE(TryIp6ToAddress(address, ip6));
        else
            ADD_FAILURE() << "unexpected name";
    }
}

}  // namespace
}  // namespace molvex

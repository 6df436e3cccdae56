#include <gtest/gtest.h>

#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilHttpServer.h"

namespace molvex {
namespace {

TEST(UtilHttpServer, WithoutIndyIpsEveryAddressOfTheMachineIsACandidate) {
    TServerSettings settings;
    const std::vector<TServerIp> ips = ServerIps(settings);
    ASSERT_EQ(ips.size(), settings.SystemIps().size());
    for (size_t i = 0; i < ips.size(); ++i) {
        const TString& line = settings.SystemIps()[i];
        const TString version = line.substr(0, line.find(u'='));
        EXPECT_EQ(line, version + u"=" + ips[i].Ip);
        EXPECT_EQ(ips[i].IpVersion == TIdIPVersion::Id_IPv6, version == u"Ip6") << StrToUtf8(line);
    }
}

TEST(UtilHttpServer, IndyIpsAreTakenOnlyWhenTheMachineHasThem) {
    TServerSettings settings;
    settings.AddIndyIp(u"203.0.113.77");
    settings.AddIndyIp(u"::1");
    settings.AddIndyIp(u"127.0.0.1");
    const std::vector<TServerIp> ips = ServerIps(settings);
    ASSERT_EQ(ips.size(), 2u);
    // Each with the version of the machine's list.
    for (const TServerIp& ip : ips) {
        EXPECT_TRUE(ip.Ip == u"::1" || ip.Ip == u"127.0.0.1") << StrToUtf8(ip.Ip);
        EXPECT_EQ(ip.IpVersion, ip.Ip == u"::1" ? TIdIPVersion::Id_IPv6 : TIdIPVersion::Id_IPv4);
    }
}

TEST(UtilHttpServer, BindingLinesPutIpv6InBrackets) {
    EXPECT_EQ(ServerIpLine({u"::1", TIdIPVersion::Id_IPv6}, 8700), u"Ip=[::1]:8700");
    EXPECT_EQ(ServerIpLine({u"127.0.0.1", TIdIPVersion::Id_IPv4}, 8700), u"Ip=127.0.0.1:8700");
}

TEST(UtilHttpServer, OnlyAddressesThatCanBeBoundPassTheProbe) {
    EXPECT_TRUE(CanBindServerIp({u"127.0.0.1", TIdIPVersion::Id_IPv4}));
    EXPECT_FALSE(CanBindServerIp({u"203.0.113.77", TIdIPVersion::Id_IPv4}));
    // A link-local address needs its interface.
    EXPECT_FALSE(CanBindServerIp({u"fe80::1", TIdIPVersion::Id_IPv6}));
    EXPECT_FALSE(CanBindServerIp({u"no address", TIdIPVersion::Id_IPv4}));
    EXPECT_FALSE(CanBindServerIp({u"::1", TIdIPVersion::Id_IPv4}));
}

}  // namespace
}  // namespace molvex

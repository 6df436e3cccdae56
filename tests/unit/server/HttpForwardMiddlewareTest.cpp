/*
 * Checks when X-Forwarded-For, X-Forwarded-Proto and X-Forwarded-Host may replace what the
 * connection itself says about a request. The fixture holds one settings object; a test fills its
 * proxy list, then runs a fake request through a middleware or a dispatcher built over those
 * settings. The address tests read the client address inside the next handler, where the rest of
 * the chain would see it. The last test goes through the whole dispatcher, so forwarding and the
 * client address check are tried together.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/HttpDispatcher.h"
#include "server/HttpForwardMiddleware.h"
#include "server/ServerSettings.h"
#include "support/FakeContext.h"

namespace molvex {
namespace {

constexpr TStringView kProxy = u"10.0.0.2";

class HttpForwardMiddlewareTest : public ::testing::Test {
protected:
    // The client address that the rest of the chain sees.
    TString ClientSeen(TStringView peer, const std::string& forwardedFor) {
        THttpForwardMiddleware middleware(FSettings);
        test::TFakeContext context;
        context.Address = TString(peer);
        if (!forwardedFor.empty()) context.AddHeader("X-Forwarded-For", forwardedFor);
        // This text survives, and fails the comparison, if the middleware never calls the next
        // handler.
        TString seen = u"<next not run>";
        middleware.ProcessRequest(context, [&](THttpServerContext& next) { seen = next.ClientAddress(); });
        EXPECT_EQ(context.PeerAddress(), peer) << "the peer stays known";
        return seen;
    }

    TServerSettings FSettings;
};

TEST_F(HttpForwardMiddlewareTest, OnlyListedProxiesAreTrusted) {
    // An empty list trusts nobody, although Proxy is on.
    ASSERT_TRUE(FSettings.Proxy());
    EXPECT_EQ(ClientSeen(u"203.0.113.7", "127.0.0.1"), u"203.0.113.7");
    EXPECT_EQ(ClientSeen(kProxy, "127.0.0.1"), kProxy);

    ASSERT_TRUE(FSettings.AddProxyIp(kProxy));
    ASSERT_TRUE(FSettings.AddProxyIp(u"fe80::1"));
    const struct {
        TStringView Peer;
        std::string ForwardedFor;
        TStringView Seen;
    } cases[] = {
        {u"203.0.113.7", "127.0.0.1", u"203.0.113.7"},
        {kProxy, "198.51.100.4", u"198.51.100.4"},
        {u"FE80::1", "2001:db8::5", u"2001:db8::5"},
        // one hop: the entry the proxy appended, not what the client put before it
        {kProxy, "127.0.0.1, 198.51.100.4", u"198.51.100.4"},
        {kProxy, " 127.0.0.1 ,198.51.100.4 ", u"198.51.100.4"},
        // no address in the hop the proxy appended: the peer stays the client
        {kProxy, "unknown", kProxy},
        {kProxy, "198.51.100.4,", kProxy},
        {kProxy, "", kProxy},
    };
    for (const auto& c : cases) EXPECT_EQ(ClientSeen(c.Peer, c.ForwardedFor), c.Seen) << c.ForwardedFor;

    FSettings.SetProxy(false);
    EXPECT_EQ(ClientSeen(kProxy, "198.51.100.4"), kProxy);
}

// The client-address guard sees the forwarded address, so a forged header cannot open the
// allowed list, and a trusted proxy can.
TEST_F(HttpForwardMiddlewareTest, SchemeAndHostOnlyFromListedProxies) {
    ASSERT_TRUE(FSettings.AddProxyIp(kProxy));
    // Scheme and host are judged apart: a host with a path is refused while its https still holds.
    // In a list the last entry counts, so "http, HTTPS" gives https in lower case.
    const struct {
        TString Peer;
        std::string Proto, Host;
        std::string SeenScheme;
        TString SeenHost;
    } cases[] = {
        {TString(kProxy), "https", "example.com:8443", "https", u"example.com"},
        {TString(kProxy), "http, HTTPS", "a.example, b.example", "https", u"b.example"},
        {TString(kProxy), "ftp", "[2001:db8::1]:443", "", u"[2001:db8::1]"},
        {TString(kProxy), "https", "evil.example/path", "https", u"localhost"},
        {TString(kProxy), "", "user@evil.example", "", u"localhost"},
        {u"203.0.113.7", "https", "example.com", "", u"localhost"},
    };
    for (const auto& c : cases) {
        THttpForwardMiddleware middleware(FSettings);
        test::TFakeContext context;
        context.Address = c.Peer;
        context.AddHeader("X-Forwarded-Proto", c.Proto);
        context.AddHeader("X-Forwarded-Host", c.Host);
        // Taken before the call, because a forwarded host can carry its own port, 8443 in the
        // first row.
        const int port = context.Port;
        middleware.ProcessRequest(context, [](THttpServerContext&) {});
        EXPECT_EQ(context.ForwardedScheme, c.SeenScheme) << c.Host;
        EXPECT_EQ(context.UriHost(), c.SeenHost) << c.Host;
        EXPECT_EQ(context.UriPort(), port) << "the port picks the module and stays";
    }
}

TEST_F(HttpForwardMiddlewareTest, ClientCheckSeesTheForwardedAddress) {
    ASSERT_TRUE(FSettings.ClientIps().AddRange(u"127.0.0.1"));
    FSettings.ClearCors();
    ASSERT_TRUE(FSettings.AddProxyIp(kProxy));
    const THttpDispatcher dispatcher(FSettings);

    // Both requests carry the same header, so the peer address alone decides between the two
    // outcomes.
    const auto send = [&](TStringView peer) {
        test::TFakeContext context;
        context.Address = TString(peer);
        context.Path = "/api/Test";
        context.RequestContent = R"({"Do": 1})";
        context.AddHeader("X-Forwarded-For", "127.0.0.1");
        dispatcher.HandleRequest(context);
        return context;
    };
    const test::TFakeContext forged = send(u"203.0.113.7");
    EXPECT_EQ(forged.Status, 403);
    EXPECT_EQ(forged.Body, "");

    // The forwarded loopback address passes the client list, and the request gets far enough to be
    // missed its Uid.
    const test::TFakeContext proxied = send(kProxy);
    EXPECT_EQ(proxied.Address, u"127.0.0.1");
    EXPECT_NE(proxied.Body.find("No Uid."), std::string::npos) << "the loader answered\n" << proxied.Body;
}

}  // namespace
}  // namespace molvex

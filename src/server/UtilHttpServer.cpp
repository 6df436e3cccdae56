/*
 * Turns the server settings into the addresses to listen on, tests whether an address can be
 * bound, and writes the input line for a binding. ServerIps reads lines of the form "Ip4=address"
 * or "Ip6=address" from the machine's list, and the entries it returns suit both CanBindServerIp
 * and ServerIpLine. Nothing is kept between calls.
 */
#include "server/UtilHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "foundation/UtilString.h"
#include "server/ServerSettings.h"
#include "server/UtilIp.h"

namespace molvex {

namespace {

void AddServerIp(std::vector<TServerIp>& ips, TStringView ip, TIdIPVersion version) {
    // Version and text must both match, so the same text under two versions stays as two entries.
    for (const TServerIp& existing : ips)
        if (existing.IpVersion == version && StrSameNoTrim(existing.Ip, ip)) return;
    ips.push_back({TString(ip), version});
}

}  // namespace

std::vector<TServerIp> ServerIps(const TServerSettings& settings) {
    std::vector<TServerIp> ips;
    if (settings.IndyIps().empty()) {
        for (const TString& line : settings.SystemIps()) {
            const size_t equals = line.find(u'=');
            // A line without "=" is skipped; "Ip6=::1" splits into the version "Ip6" and the
            // address "::1".
            if (equals == TString::npos) continue;
            AddServerIp(ips, TStringView(line).substr(equals + 1),
                        TextToIpVersion(TStringView(line).substr(0, equals)));
        }
        return ips;
    }
    for (const TString& ip : settings.IndyIps()) {
        TIdIPVersion version;
        // The version is set only when the address is found, so it must not be read otherwise. The
        // result can be empty although IndyIps is not.
        if (FindLocalIp(settings.SystemIps(), ip, version)) AddServerIp(ips, ip, version);
    }
    return ips;
}

bool CanBindServerIp(const TServerIp& ip) {
    const std::string text = StrToUtf8(StrTrim(ip.Ip));
    sockaddr_storage address{};
    socklen_t length = 0;
    if (ip.IpVersion == TIdIPVersion::Id_IPv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        in6->sin6_family = AF_INET6;
        if (::inet_pton(AF_INET6, text.c_str(), &in6->sin6_addr) != 1) return false;
        length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
        in4->sin_family = AF_INET;
        if (::inet_pton(AF_INET, text.c_str(), &in4->sin_addr) != 1) return false;
        length = sizeof(sockaddr_in);
    }
    // Port 0: the probe takes no port anyone could want, and gives it back at once.
    const int probe = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::close(probe);
    return bound;
}

TString ServerIpLine(const TServerIp& ip, int32_t port) {
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    const TString address = ip.IpVersion == TIdIPVersion::Id_IPv6 ? u"[" + ip.Ip + u"]" : ip.Ip;
    return u"Ip=" + address + u":" + IntToStr(port);
}

}  // namespace molvex

/*
 * Parses client addresses and address ranges into comparable numbers, and builds and searches the
 * list of the machine's own addresses. ParseIpRange splits a text and hands both ends to
 * ParseIpRangeEnds, which normalises them, picks the version by DetectIpVersion and converts them
 * with the parser of that version. ListLocalIps fills a list of "version=address" lines through
 * AddLocalIp, and FindLocalIp takes such a line apart again. The functions keep no state; the
 * caller owns the list.
 */
#include "server/UtilIp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <utility>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

TString NormaliseIp(TStringView text) { return StrUpperTrim(StrRemoveLineBreaks(text)); }

TString InvalidIpError(const TString& ip) { return u"Client IP '" + ip + u"' is invalid."; }

// inet_pton reads a C string, so a text with a NUL inside would be cut short and could pass for
// an address; such a text is no address.
bool ToAddressBytes(TStringView ip, int family, void* bytes) {
    if (ip.find(u'\0') != TStringView::npos) return false;
    const std::string text = StrToUtf8(ip);
    return ::inet_pton(family, text.c_str(), bytes) == 1;
}

// The bytes are in network order, so the first of each pair is the high half: 0x20, 0x01 give the
// word 0x2001. Comparing the words from the first on therefore orders the addresses by value.
TIdIPv6Address WordsOf(const in6_addr& address) {
    TIdIPv6Address words;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint16_t>((address.s6_addr[2 * i] << 8) | address.s6_addr[2 * i + 1]);
    return words;
}

// Takes AF_INET or AF_INET6 only, as every other family would be read as IPv6; ListLocalIps
// filters for this. The text of a link-local address does not name its interface.
TString AddressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = address->sa_family == AF_INET
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    if (::inet_ntop(address->sa_family, bytes, text, sizeof(text)) == nullptr) return TString();
    return Utf8ToStr(text);
}

}  // namespace

bool ParseIpRange(TStringView text, TIpRangeData& rangeData, TString& error) {
    const size_t dash = text.find(u'-');
    // An empty end stands for a single address.
    if (dash == TStringView::npos) return ParseIpRangeEnds(text, TStringView(), rangeData, error);
    return ParseIpRangeEnds(text.substr(0, dash), text.substr(dash + 1), rangeData, error);
}

bool ParseIpRangeEnds(TStringView startIp, TStringView endIp, TIpRangeData& rangeData, TString& error) {
    // The fields are filled only after every check has passed, so a failed call leaves the range
    // as Init sets it.
    rangeData.Init();
    error.clear();
    TString start = NormaliseIp(startIp);
    TString end = NormaliseIp(endIp);
    // Compared after normalising, so "::a" and " ::A" are one address. Two empty ends also become
    // a single empty start, which DetectIpVersion then refuses.
    if (start == end) end.clear();

    TIdIPVersion startVersion, endVersion;
    // This looks only at the separators; whether the text really is an address is settled by the
    // conversion below.
    if (!DetectIpVersion(start, startVersion)) {
        error = InvalidIpError(start);
        return false;
    }
    const bool isRange = !end.empty();
    if (isRange) {
        if (!DetectIpVersion(end, endVersion)) {
            error = InvalidIpError(end);
            return false;
        }
        if (endVersion != startVersion) {
            error = u"The IP versions of '" + start + u"' and '" + end + u"' are different.";
            return false;
        }
    }

    if (startVersion == TIdIPVersion::Id_IPv4) {
        uint32_t startIp4 = 0, endIp4 = 0;
        if (!TryIp4ToNumber(start, startIp4)) {
            error = InvalidIpError(start);
            return false;
        }
        if (isRange) {
            if (!TryIp4ToNumber(end, endIp4)) {
                error = InvalidIpError(end);
                return false;
            }
            if (endIp4 < startIp4) {
                std::swap(start, end);
                std::swap(startIp4, endIp4);
            }
        }
        rangeData.StartIp4 = startIp4;
        rangeData.EndIp4 = endIp4;
    } else {
        TIdIPv6Address startIp6 = {}, endIp6 = {};
        if (!TryIp6ToAddress(start, startIp6)) {
            error = InvalidIpError(start);
            return false;
        }
        if (isRange) {
            if (!TryIp6ToAddress(end, endIp6)) {
                error = InvalidIpError(end);
                return false;
            }
            // std::array orders word by word from the first, each word unsigned.
            if (endIp6 < startIp6) {
                std::swap(start, end);
                std::swap(startIp6, endIp6);
            }
        }
        rangeData.StartIp6 = startIp6;
        rangeData.EndIp6 = endIp6;
    }
    // For a single address the end number stays zero and EndIp empty, so the end fields mean
    // something only when IsRange is true.
    rangeData.IsRange = isRange;
    rangeData.IpVersion = startVersion;
    rangeData.StartIp = std::move(start);
    rangeData.EndIp = std::move(end);
    return true;
}

bool DetectIpVersion(TStringView ip, TIdIPVersion& version) {
    if (ip.find(u'.') != TStringView::npos) {
        version = TIdIPVersion::Id_IPv4;
        return true;
    }
    if (ip.find(u':') != TStringView::npos) {
        version = TIdIPVersion::Id_IPv6;
        return true;
    }
    return false;
}

bool TryIp4ToNumber(TStringView ip, uint32_t& ip4) {
    ip4 = 0;
    in_addr address4;
    if (ToAddressBytes(ip, AF_INET, &address4)) {
        ip4 = ntohl(address4.s_addr);
        return true;
    }
    in6_addr address6;
    if (!ToAddressBytes(ip, AF_INET6, &address6) || !IN6_IS_ADDR_V4MAPPED(&address6)) return false;
    // The IPv4 address is the last 4 of the 16 bytes, so the mapped form gives the same number as
    // the plain one.
    const uint8_t* b = address6.s6_addr + 12;
    ip4 = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool TryIp6ToAddress(TStringView ip, TIdIPv6Address& ip6) {
    ip6 = {};
    in6_addr address;
    if (!ToAddressBytes(ip, AF_INET6, &address)) return false;
    ip6 = WordsOf(address);
    return true;
}

TString IpVersionToText(TIdIPVersion version) { return version == TIdIPVersion::Id_IPv6 ? u"Ip6" : u"Ip4"; }

TIdIPVersion TextToIpVersion(TStringView text) {
    // Any text other than "Ip6", even an empty one, counts as IPv4.
    return StrSame(text, u"Ip6") ? TIdIPVersion::Id_IPv6 : TIdIPVersion::Id_IPv4;
}

void ListLocalIps(TStringList& list) {
    list.clear();
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) == 0) {
        // Frees the system's list when the block ends, after the loop has read its last entry.
        std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(first, &::freeifaddrs);
        for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
            const sockaddr* address = entry->ifa_addr;
            // An interface can be listed without an address, and with families other than the two
            // IP ones.
            if (address == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6)) continue;
            const TString text = AddressText(address);
            if (text.empty()) continue;
            AddLocalIp(list, address->sa_family == AF_INET6 ? TIdIPVersion::Id_IPv6 : TIdIPVersion::Id_IPv4, text);
        }
    }
    // Added outside the block above, so the list holds both loopback addresses even when the
    // interfaces cannot be read.
    AddLocalIp(list, TIdIPVersion::Id_IPv4, u"127.0.0.1");
    AddLocalIp(list, TIdIPVersion::Id_IPv6, u"::1");
}

void AddLocalIp(TStringList& list, TIdIPVersion version, TStringView ip) {
    TString line = IpVersionToText(version) + u"=" + TString(ip);
    // Whole lines are compared, so version and address must both match for a line to be dropped.
    for (const TString& existing : list)
        if (StrSameNoTrim(existing, line)) return;
    list.push_back(std::move(line));
}

// When no line matches, version keeps whatever it held, so callers read it only after true.
bool FindLocalIp(const TStringList& list, TStringView ip, TIdIPVersion& version) {
    for (const TString& line : list) {
        const size_t equals = line.find(u'=');
        if (equals == TString::npos) continue;
        if (StrSame(TStringView(line).substr(equals + 1), ip)) {
            version = TextToIpVersion(TStringView(line).substr(0, equals));
            return true;
        }
    }
    return false;
}

bool IsLocalIp(const TStringList& list, TStringView ip) {
    TIdIPVersion version;
    return FindLocalIp(list, ip, version);
}

}  // namespace molvex

#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "server/TypeIp.h"

namespace molvex {

// ---- Allowed client addresses --------------------------------------------------------------
// "start" or "start-end", split at the first "-", then as ParseIpRangeEnds.
bool ParseIpRange(TStringView text, TIpRangeData& rangeData, TString& error);
// Both ends are trimmed, upper-cased and freed of line breaks; an end equal to the start makes a
// single address, and a range given high to low is turned round. Fails with the client's own
// message when an end is no address or the two ends are of different IP versions.
bool ParseIpRangeEnds(TStringView startIp, TStringView endIp, TIpRangeData& rangeData, TString& error);

// IPv4 for any text holding ".", even when it also holds ":"; else IPv6 for a text holding ":".
bool DetectIpVersion(TStringView ip, TIdIPVersion& version);
// The platform's parsers; the IPv4 number has its first part most significant. The IPv4 parser
// also takes an IPv4-mapped IPv6 text ("::FFFF:10.0.0.5") as the IPv4 address it carries, since
// that is how a dual-stack socket reports an IPv4 client.
bool TryIp4ToNumber(TStringView ip, uint32_t& ip4);
bool TryIp6ToAddress(TStringView ip, TIdIPv6Address& ip6);

// IsLocalhostIp, the loopback test the command core records with each command, sits with the
// request context in foundation/HttpServerContext.h, below this folder.

// ---- Local addresses -----------------------------------------------------------------------
// The machine's own addresses as lines "Ip4=<address>" and "Ip6=<address>", each line once.
TString IpVersionToText(TIdIPVersion version);
TIdIPVersion TextToIpVersion(TStringView text);
// Refills the list with the addresses of the network interfaces in the order the system reports
// them, then the two loopback addresses unless they are there already.
void ListLocalIps(TStringList& list);
void AddLocalIp(TStringList& list, TIdIPVersion version, TStringView ip);
// The first line whose address equals ip (trimmed, case ignored) gives the version.
bool FindLocalIp(const TStringList& list, TStringView ip, TIdIPVersion& version);
bool IsLocalIp(const TStringList& list, TStringView ip);

}  // namespace molvex

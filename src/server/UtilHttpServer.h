#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "server/TypeIp.h"

namespace molvex {

class TServerSettings;

// One address the built-in server listens on.
struct TServerIp {
    TString Ip;
    TIdIPVersion IpVersion = TIdIPVersion::Id_IPv4;
};

// The addresses to bind, each once: the entries of IndyIps that the machine has (with the IP
// version the machine's list gives them), or every address of the machine when IndyIps is empty.
std::vector<TServerIp> ServerIps(const TServerSettings& settings);
// Whether a socket can be bound to the address now. The machine's list holds addresses that
// cannot be: an IPv6 link-local address needs its interface, and ::1 is listed even when the
// kernel has IPv6 switched off.
bool CanBindServerIp(const TServerIp& ip);
// The input line of a start for one binding: "Ip=127.0.0.1:8700", "Ip=[::1]:8700".
TString ServerIpLine(const TServerIp& ip, int32_t port);

}  // namespace molvex

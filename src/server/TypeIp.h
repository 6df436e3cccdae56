#pragma once

#include <array>
#include <cstdint>

#include "foundation/TypeString.h"

namespace molvex {

enum class TIdIPVersion { Id_IPv4, Id_IPv6 };

// An IPv6 address as eight 16-bit words, the most significant first.
using TIdIPv6Address = std::array<uint16_t, 8>;

// One allowed client address or address range as parsed. The texts are normalised (trimmed,
// upper case) and a range always has its lower address first; only the fields of the range's
// own IP version are set, the others stay zero.
struct TIpRangeData {
    bool IsRange = false;
    TIdIPVersion IpVersion = TIdIPVersion::Id_IPv4;
    TString StartIp;
    TString EndIp;
    uint32_t StartIp4 = 0;
    uint32_t EndIp4 = 0;
    TIdIPv6Address StartIp6 = {};
    TIdIPv6Address EndIp6 = {};

    void Init() { *this = TIpRangeData(); }
    // The text under which the list keeps the range: "start" or "start - end".
    TString Text() const { return EndIp.empty() ? StartIp : StartIp + u" - " + EndIp; }
};

}  // namespace molvex

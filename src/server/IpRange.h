#pragma once

#include <cstdint>

#include "foundation/TypeString.h"
#include "server/TypeIp.h"

namespace molvex {

// One allowed client address or address range of the server.
class TIpRange {
public:
    explicit TIpRange(const TIpRangeData& rangeData) { AssignRangeData(rangeData); }
    TIpRange(const TIpRange&) = delete;
    TIpRange& operator=(const TIpRange&) = delete;

    bool IsRange() const { return FRange.IsRange; }
    TIdIPVersion IpVersion() const { return FRange.IpVersion; }
    const TString& Text() const { return FText; }
    const TString& StartIp() const { return FRange.StartIp; }
    const TString& EndIp() const { return FRange.EndIp; }
    uint32_t StartIp4() const { return FRange.StartIp4; }
    uint32_t EndIp4() const { return FRange.EndIp4; }
    const TIdIPv6Address& StartIp6() const { return FRange.StartIp6; }
    const TIdIPv6Address& EndIp6() const { return FRange.EndIp6; }

    // False for a range of the other IP version.
    bool CheckIp4(uint32_t ip4) const;
    bool CheckIp6(const TIdIPv6Address& ip6) const;
    void AssignRangeData(const TIpRangeData& rangeData);

private:
    TIpRangeData FRange;
    // The range's text, made once: the list looks ranges up by it.
    TString FText;
};

}  // namespace molvex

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

    bool IsRange() const { return FIsRange; }
    TIdIPVersion IpVersion() const { return FIpVersion; }
    const TString& Text() const { return FText; }
    const TString& StartIp() const { return FStartIp; }
    const TString& EndIp() const { return FEndIp; }
    uint32_t StartIp4() const { return FStartIp4; }
    uint32_t EndIp4() const { return FEndIp4; }
    const TIdIPv6Address& StartIp6() const { return FStartIp6; }
    const TIdIPv6Address& EndIp6() const { return FEndIp6; }

    // False for a range of the other IP version.
    bool CheckIp4(uint32_t ip4) const;
    bool CheckIp6(const TIdIPv6Address& ip6) const;
    void AssignRangeData(const TIpRangeData& rangeData);

private:
    bool FIsRange = false;
    TIdIPVersion FIpVersion = TIdIPVersion::Id_IPv4;
    TString FText;
    TString FStartIp;
    TString FEndIp;
    uint32_t FStartIp4 = 0;
    uint32_t FEndIp4 = 0;
    TIdIPv6Address FStartIp6 = {};
    TIdIPv6Address FEndIp6 = {};
};

}  // namespace molvex

#include "server/IpRange.h"

namespace molvex {

bool TIpRange::CheckIp4(uint32_t ip4) const {
    if (FIpVersion != TIdIPVersion::Id_IPv4) return false;
    return FIsRange ? FStartIp4 <= ip4 && ip4 <= FEndIp4 : ip4 == FStartIp4;
}

bool TIpRange::CheckIp6(const TIdIPv6Address& ip6) const {
    if (FIpVersion != TIdIPVersion::Id_IPv6) return false;
    // std::array orders word by word from the first, each word unsigned.
    return FIsRange ? FStartIp6 <= ip6 && ip6 <= FEndIp6 : ip6 == FStartIp6;
}

void TIpRange::AssignRangeData(const TIpRangeData& rangeData) {
    FIsRange = rangeData.IsRange;
    FIpVersion = rangeData.IpVersion;
    FText = rangeData.Text();
    FStartIp = rangeData.StartIp;
    FEndIp = rangeData.EndIp;
    FStartIp4 = rangeData.StartIp4;
    FEndIp4 = rangeData.EndIp4;
    FStartIp6 = rangeData.StartIp6;
    FEndIp6 = rangeData.EndIp6;
}

}  // namespace molvex

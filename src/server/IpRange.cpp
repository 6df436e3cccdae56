#include "server/IpRange.h"

namespace molvex {

bool TIpRange::CheckIp4(uint32_t ip4) const {
    if (FRange.IpVersion != TIdIPVersion::Id_IPv4) return false;
    return FRange.IsRange ? FRange.StartIp4 <= ip4 && ip4 <= FRange.EndIp4 : ip4 == FRange.StartIp4;
}

bool TIpRange::CheckIp6(const TIdIPv6Address& ip6) const {
    if (FRange.IpVersion != TIdIPVersion::Id_IPv6) return false;
    // std::array orders word by word from the first, each word unsigned.
    return FRange.IsRange ? FRange.StartIp6 <= ip6 && ip6 <= FRange.EndIp6 : ip6 == FRange.StartIp6;
}

void TIpRange::AssignRangeData(const TIpRangeData& rangeData) {
    FRange = rangeData;
    FText = rangeData.Text();
}

}  // namespace molvex

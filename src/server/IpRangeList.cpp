/*
 * Keeps the allowed client addresses in a vector sorted by their text and tests a client's address
 * against them. The adding and editing overloads all end in the one that takes parsed range data,
 * which looks for a duplicate before it changes the vector. Lookups by text use binary search and
 * rely on that order, while the address test compares numbers and scans the entries.
 */
#include "server/IpRangeList.h"

#include <algorithm>
#include <utility>

#include "foundation/UtilString.h"
#include "server/UtilIp.h"

namespace molvex {

namespace {

constexpr std::u16string_view kIpExists = u"Client Ip already exists.";

}  // namespace

// Gives the first entry whose text is not below the key, or the list's size when all are below it.
size_t TIpRangeList::SortedIndex(const TString& text) const {
    auto it = std::lower_bound(FList.begin(), FList.end(), text, [](const auto& range, const TString& key) {
        return StrCompareKey(range->Text(), key) < 0;
    });
    return static_cast<size_t>(it - FList.begin());
}

bool TIpRangeList::Find(TStringView text, size_t& index) const {
    const TString key(text);
    index = SortedIndex(key);
    // The bound comes first: a key above all entries yields an index past the end.
    return index < FList.size() && StrCompareKey(FList[index]->Text(), key) == 0;
}

bool TIpRangeList::AddRange(TStringView string) {
    TString error;
    return AddRange(string, error);
}

bool TIpRangeList::AddRange(TStringView string, TString& error) {
    TIpRangeData rangeData;
    return ParseIpRange(string, rangeData, error) && AddRange(rangeData, error);
}

bool TIpRangeList::AddRange(TStringView startIp, TStringView endIp, TString& error) {
    TIpRangeData rangeData;
    return ParseIpRangeEnds(startIp, endIp, rangeData, error) && AddRange(rangeData, error);
}

bool TIpRangeList::AddRange(const TIpRangeData& rangeData) {
    TString error;
    return AddRange(rangeData, error);
}

bool TIpRangeList::AddRange(const TIpRangeData& rangeData, TString& error) {
    size_t index;
    if (Find(rangeData.Text(), index)) {
        error = kIpExists;
        return false;
    }
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::make_unique<TIpRange>(rangeData));
    return true;
}

bool TIpRangeList::EditRange(size_t index, TStringView string, TString& error) {
    TIpRangeData rangeData;
    return ParseIpRange(string, rangeData, error) && EditRange(index, rangeData, error);
}

bool TIpRangeList::EditRange(size_t index, TStringView startIp, TStringView endIp, TString& error) {
    TIpRangeData rangeData;
    return ParseIpRangeEnds(startIp, endIp, rangeData, error) && EditRange(index, rangeData, error);
}

bool TIpRangeList::EditRange(size_t index, const TIpRangeData& rangeData, TString& error) {
    if (index >= FList.size()) return false;
    size_t found;
    if (Find(rangeData.Text(), found)) {
        if (found == index) return true;
        error = kIpExists;
        return false;
    }
    std::unique_ptr<TIpRange> range = std::move(FList[index]);
    // The moved-from slot is null and must go before SortedIndex reads the entries. The new place
    // also counts without it: in A, C, E, changing A to D leaves C, E and inserts at 1.
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    range->AssignRangeData(rangeData);
    const size_t sorted = SortedIndex(range->Text());
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(sorted), std::move(range));
    return true;
}

bool TIpRangeList::CheckIp(TStringView ip) const {
    // Tested before parsing, so an empty list admits even a text that is no address.
    if (FList.empty()) return true;
    const TString text = StrUpperTrim(ip);
    TIdIPVersion version;
    if (!DetectIpVersion(text, version)) return false;
    if (version == TIdIPVersion::Id_IPv4) {
        uint32_t ip4;
        if (!TryIp4ToNumber(text, ip4)) return false;
        // Text order says nothing about numeric bounds and ranges may overlap, so a binary search
        // would not do.
        return std::any_of(FList.begin(), FList.end(), [ip4](const auto& range) { return range->CheckIp4(ip4); });
    }
    TIdIPv6Address ip6;
    if (!TryIp6ToAddress(text, ip6)) return false;
    return std::any_of(FList.begin(), FList.end(), [&ip6](const auto& range) { return range->CheckIp6(ip6); });
}

}  // namespace molvex

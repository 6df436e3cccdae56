#pragma once

#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "server/IpRange.h"
#include "server/TypeIp.h"

namespace molvex {

// The client addresses allowed to use the server: single addresses and ranges, IPv4 or IPv6,
// each under its text ("10.0.0.1" or "10.0.0.1 - 10.0.0.9") and sorted by it as StrCompareKey
// orders texts, no text twice. An empty list allows every client.
//
// The list is changed only while the server settings are loaded or applied before a start;
// while requests are served it is only read, from many threads at once, and so takes no lock.
class TIpRangeList {
public:
    TIpRangeList() = default;
    TIpRangeList(const TIpRangeList&) = delete;
    TIpRangeList& operator=(const TIpRangeList&) = delete;

    size_t Count() const { return FList.size(); }
    const TString& Strings(size_t index) const { return FList[index]->Text(); }
    const TIpRange& operator[](size_t index) const { return *FList[index]; }
    void Clear() { FList.clear(); }
    // Found: its index; not found: the index where it would go.
    bool Find(TStringView text, size_t& index) const;

    // The text forms parse as ParseIpRange, the start/end forms as ParseIpRangeEnds; a text that
    // does not parse, or whose range is listed already, leaves the list unchanged.
    bool AddRange(TStringView string);
    bool AddRange(TStringView string, TString& error);
    bool AddRange(TStringView startIp, TStringView endIp, TString& error);
    bool AddRange(const TIpRangeData& rangeData);
    bool AddRange(const TIpRangeData& rangeData, TString& error);
    // Replaces the range at index, which then moves to its sorted place. Editing a range to its own
    // text changes nothing; to the text of another entry fails. An index outside the list fails
    // without an error text.
    bool EditRange(size_t index, TStringView string, TString& error);
    bool EditRange(size_t index, TStringView startIp, TStringView endIp, TString& error);
    bool EditRange(size_t index, const TIpRangeData& rangeData, TString& error);

    // True for every client when the list is empty; else for an address inside one of the ranges
    // of its own IP version. A text that is no address is refused.
    bool CheckIp(TStringView ip) const;

private:
    size_t SortedIndex(const TString& text) const;

    std::vector<std::unique_ptr<TIpRange>> FList;
};

}  // namespace molvex

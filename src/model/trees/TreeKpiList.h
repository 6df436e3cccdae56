#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

struct TTreeKpi {
    TString Name;
    std::vector<int32_t> Y;
};

// The tree's item or sum names in name order (ignoring case), each with the nodes that carry it:
// what the KPI range functions read. Names are kept as given.
class TTreeKpiList {
public:
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    const TTreeKpi& operator[](int32_t index) const { return FList[index]; }

    bool FindName(TStringView name) const;
    // True with the entry's index, or false with the index the name would take.
    bool FindName(TStringView name, int32_t& index) const;
    void InsertName(TStringView name, int32_t y);
    // The nodes of every name from start to end (either order), in name order.
    void NameRange(TStringView startName, TStringView endName, std::vector<int32_t>& ys) const;
    void Clear() { FList.clear(); }

private:
    std::vector<TTreeKpi> FList;
};

}  // namespace molvex

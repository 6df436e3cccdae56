#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"

namespace molvex {

class TConsolidationSort;
class TConsolidationStorage;
class TConsolidationWriter;
class THttpCommandStrings;
class TStorageSelect;
struct TSelect;

// The visual script a record query brings in its Visual... lines, over the request's select list:
// names are the columns' captions, a dimension column giving its item, a Double or String column
// its value. It runs once per result row after the values are filled; each row keeps the numbers
// and texts the groups left in it, calculated columns and overwritten ones alike, so the answer
// and a SORT on a calculated column read the computed values. The result storage itself is not
// touched.
class TQueryVisual final : public TVisualReference {
public:
    // writer gives the dimension columns' item texts; both outlive the visual.
    TQueryVisual(const TStorageSelect& selects, const TConsolidationWriter& writer);

    // Builds the groups from the request's lines (the first is the command line).
    bool Parse(TStringList lines, THttpCommandStrings& output);
    void SetCommand(TDataCommand& command) { FVisual.SetCommand(&command); }
    bool HasGroups() const { return FVisual.GroupCount() > 0; }

    // Runs the groups on every record of the result.
    void Run(const TConsolidationStorage& result);
    // A row outside the result, such as a total row: the groups compute its columns (by kind index)
    // in place.
    void RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString> strings);
    // A Double or String column of a record as the run left it.
    double Double(uint32_t record, const TSelect& select) const;
    const TString& String(uint32_t record, const TSelect& select) const;
    // The rows of the result in the order of the sort's keys, reading computed columns from the run.
    // Ties keep the order they come in.
    void Sort(const TConsolidationSort& sort, const TConsolidationStorage& result, std::vector<uint32_t>& rows) const;

    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const override;
    TString FieldName(TVisualKind kind, int32_t index) const override;
    TString ItemText(int32_t level, int32_t item, TStringView format) const override;
    int32_t FieldDimension(int32_t level) const override;

private:
    const TSelect* FindKind(TVisualKind kind, int32_t index) const;

    const TStorageSelect& FSelects;
    const TConsolidationWriter& FWriter;
    TVisual FVisual;
    size_t FDoubleCount = 0;
    size_t FStringCount = 0;
    // Per record of the result, its Double then its String columns by kind index.
    std::vector<double> FDoubles;
    std::vector<TString> FStrings;
};

}  // namespace molvex

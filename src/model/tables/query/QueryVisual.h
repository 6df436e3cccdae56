#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualReference.h"
#include "storage/ConsolidationVisual.h"

namespace molvex {

class TConsolidationStorage;
class TConsolidationWriter;
class THttpCommandStrings;
class TStorageSelect;
struct TRowTotals;
struct TSelect;

// The visual script a record query brings in its Visual... lines, over the request's select list:
// names are the columns' captions, a dimension column giving its item, a Double or String column
// its value. The consolidation runs it once per answer row after the values are filled; each row
// keeps the numbers and texts the groups left in it, calculated columns and overwritten ones
// alike, so the answer, the totals and a SORT on a calculated column read the computed values.
// The tree and formula consolidations run it on their own rows (RunRow). The result storage itself
// is not touched.
class TQueryVisual final : public TVisualReference, public TConsolidationVisual {
public:
    // writer gives the dimension columns' item texts; both outlive the visual. source tells the
    // owner (a record query, a consolidation with totals, a tree or a formula).
    TQueryVisual(const TStorageSelect& selects, const TConsolidationWriter& writer,
                 TVisualSource source = TVisualSource::vsSelect);

    // Builds the groups from the request's lines (the first is the command line).
    bool Parse(TStringList lines, THttpCommandStrings& output);
    void SetCommand(TDataCommand& command) { FVisual.SetCommand(&command); }
    // The row state the next runs see (nullptr: none), for the tree functions.
    void SetRow(const TVisualRow* row) { FVisual.SetRow(row); }
    bool HasGroups() const override { return FVisual.GroupCount() > 0; }
    TVisual& Visual() { return FVisual; }
    const TVisual& Visual() const { return FVisual; }

    // Runs the groups on the record at position row of the result's rows; the first row sizes the
    // columns the runs keep.
    void Run(const TConsolidationStorage& result, uint32_t row) override;
    // A row outside the result, such as a total row: the groups compute its columns (by kind index)
    // in place.
    void RunRow(std::span<const int32_t> items, std::span<double> doubles, std::span<TString> strings) override;
    void SetTotalRow(const TTotalValue* total) override;
    // The state of every answer row that is no total row, in a consolidation with totals.
    void SetRecordRow(const TVisualRow& row);
    // The totals of a tree or formula consolidation, once its values stand: the runs after read
    // them.
    void Total(const TRowTotals& totals);
    // A Double or String column of a record as the run left it.
    double Double(uint32_t record, const TSelect& select) const override;
    const TString& String(uint32_t record, const TSelect& select) const override;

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
    // The state of the total row being run, and that of the record rows.
    TVisualRow FTotalRow;
    TVisualRow FRecordRow;
    bool FHasRecordRow = false;
    // The dimension items of the row being run.
    std::vector<int32_t> FItems;
    // The result's totals and running sums, handed to the visual from the first row on.
    TVisualTotals FTotals;
    TVisualCumulated FCumulated;
};

}  // namespace molvex

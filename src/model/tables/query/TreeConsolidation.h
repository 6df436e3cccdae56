#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/TreeAxis.h"
#include "model/trees/TreeKpiHost.h"
#include "model/trees/TypeTree.h"
#include "storage/ConsolidationStorage.h"
#include "storage/TreeRollup.h"

namespace molvex {

class TConsolidationWriter;
class TDataCommand;
class TQueryVisual;
class TTable;

// "Consolidate Tree" and "Consolidate Tree Item" over one table: the table's records are
// consolidated per item of the tree's dimension (with the request's filters and value fields, in
// parallel for a large table unless PARALLEL is off), the item values are taken into the axis of
// the tree below the named sum and rolled up its parents with their factors, the KPI sums are
// computed from the rolled-up rows, and the rows are written as TreeLevel, TreeKind, TreeItem and
// one field per value field. The request's visual computes the calculated fields: of every tree
// item before it is rolled up (so they are rolled up too), then of every sum from its rolled-up
// values, and of every KPI sum from its KPI values. Lives for one request; its phases run once, in
// order, and the first that fails has written the error. The caller's item permissions apply
// twice: the records of items the caller may not see are never read, and their tree items are no
// rows.
class TTreeConsolidation : public TTreeKpiHost {
public:
    TTreeConsolidation(const TRecordRequest& request, TDataCommand& command, TTable& table);
    ~TTreeConsolidation() override;

    // Consolidate Tree: rows with KPIs, totals and invisibility, or a subtree's rows.
    void Load();
    // Consolidate Tree Item: the rows of the sums and items TREEITEM names, with their rolled-up
    // values; no KPIs and no invisibility.
    void LoadItem();

    // ---- TTreeKpiHost: the nodes of the names, bound once per call of a KPI text ----
    int32_t BindItems(std::span<const TString> items) override;
    int32_t BindItemRange(TStringView start, TStringView end) override;
    int32_t BindSums(std::span<const TString> sums) override;
    int32_t BindSumRange(TStringView start, TStringView end) override;
    double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) override;

private:
    bool Parse(bool item);
    bool DateGroups();
    bool ParseVisual();
    bool Consolidate();
    void Values();
    // The sums' visual runs (every item's too when a group reads a FieldSum); the KPI sums are
    // noted for the KPI step instead.
    void Visual();
    // The visual on one row, in place; true when a FillSum group made it non-empty.
    bool RunVisual(int32_t node, double* doubles, TString* strings);
    bool Kpi();
    void Invisibles();
    void Output();
    void OutputItem();

    // The fields, then the rows written by write(row) in order, then Records and "OK".
    template <typename TRows>
    void WriteAnswer(TRows rows);
    void WriteRow(int32_t node, int32_t level, bool kpiMark);
    // The Level, Nulls and SumsOnly tests of a row at that level.
    bool Shown(int32_t node, int32_t level) const;
    int32_t Bind(std::vector<int32_t> nodes);

    const TRecordRequest& FRequest;
    TDataCommand& FCommand;
    TTable& FTable;
    TRecordSelection FSelection;
    TConsolidationPlanner FPlanner;
    TConsolidationStorage FConsolidationStorage;
    TTreeAxis FAxisY;
    // The tree dimension's select, made by Consolidate.
    int32_t FDimensionSelect = -1;

    TTreeSumArray FSums;
    TTreeItemArray FItems;
    std::vector<int32_t> FKpis;
    TString FTreeText;
    TString FSubtreeName;
    bool FSubtreeExpand = false;
    TString FFormatY;
    bool FHasInvisibles = false;
    // Per node: invisible, itself or below an invisible node (Invisibles).
    std::vector<uint8_t> FHidden;
    int32_t FLevel = 0;
    bool FInvisibles = false;
    bool FItemFactor = false;
    bool FSumsOnly = false;

    TTreeRollup FValues;
    TRowTotals FTotals;
    std::unique_ptr<TConsolidationWriter> FWriter;
    std::unique_ptr<TQueryVisual> FVisual;
    // The nodes of each bound name set, by handle.
    std::vector<std::vector<int32_t>> FBound;
};

}  // namespace molvex

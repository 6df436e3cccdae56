#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"
#include "model/formulas/FormulaExpressionHost.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/RecordSelection.h"
#include "storage/ConsolidationStorage.h"
#include "storage/TypeRowState.h"

namespace molvex {

class TConsolidationWriter;
class TDataCommand;
class TDimension;
class TFormula;
class TFormulaExpression;
class TQueryVisual;
class TTable;

// "Consolidate Formula" over one table: the table's records are consolidated per item of the
// formula's dimension (only the items the formula needs, unless a filter names that dimension; in
// parallel for a large table unless PARALLEL is off), then the formula's rows are computed in
// formula order: an item row takes its item's values, a sum row evaluates its input once per number
// field, both times the row's factor. A sum reads the rows before it as they stand, so a row after
// it still reads 0. The request's visual then computes the calculated fields of every row in
// formula order, from the row's values. Lives for one request; its phases run once, in order, and
// the first that fails has written the error. The caller's item permissions apply twice: the
// records of items the caller may not see are never read, and their formula items are no rows.
class TFormulaConsolidation : public TFormulaExpressionHost {
public:
    TFormulaConsolidation(const TRecordRequest& request, TDataCommand& command, TTable& table);
    ~TFormulaConsolidation() override;

    void Load();

    // ---- TFormulaExpressionHost: every key and name set bound once, then read by its handle ----
    int32_t InsertNames(TStringView key, std::span<const TString> names) override;
    int32_t InsertRange(TStringView key, TStringView from, TStringView to) override;
    int32_t InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) override;
    int32_t FindKey(TStringView key) override;
    int32_t BindSums(std::span<const TString> sums) override;
    int32_t BindSumRange(TStringView from, TStringView to) override;
    int32_t BindRubrics(std::span<const TString> rubrics) override;
    int32_t BindRubricRange(TStringView from, TStringView to) override;
    double Load(int32_t handle, TSelectKind kind, int32_t kindIndex) override;

private:
    // A name with the rows it stands for, ascending; sums have one row each, rubrics any number.
    struct TPositions {
        TString Name;
        std::vector<int32_t> Positions;
    };
    using TPositionsList = std::vector<TPositions>;
    // One item of a key set: its item, then (after the consolidation) its record, and its factor.
    struct TKeyItem {
        int32_t Item = 0;
        uint32_t Record = 0;
        double Factor = 1.0;
    };
    // What a handle reads: the items of a key, or rows.
    struct TBound {
        bool IsKey = false;
        std::vector<TKeyItem> Items;
        std::vector<int32_t> Rows;
    };

    bool Parse();
    bool DateGroups();
    bool ParseVisual();
    bool Fill();
    bool Consolidate();
    bool Values();
    void Visual();
    void Output();

    // The value of one field, times the row's factor, added to the row and to the field's total.
    void AddDouble(TFormulaValue& row, int32_t kindIndex, double value);
    // A key's handle when it is known; else makes it with the items items() gives.
    template <typename TItems>
    int32_t InsertKey(TStringView key, TItems items);
    void InsertItem(TItem& item);
    int32_t Bind(std::vector<int32_t> rows);
    static void InsertPosition(TPositionsList& list, const TString& name, int32_t position);
    // The rows of the names in order, a name twice counting twice.
    static std::vector<int32_t> FindPositions(const TPositionsList& list, std::span<const TString> names);
    // The rows of the names from one to the other (either way round), each once, ascending.
    static std::vector<int32_t> PositionsRange(const TPositionsList& list, TStringView from, TStringView to);

    const TRecordRequest& FRequest;
    TDataCommand& FCommand;
    TTable& FTable;
    TRecordSelection FSelection;
    TConsolidationPlanner FPlanner;
    TConsolidationStorage FConsolidationStorage;

    TDimension* FDimension = nullptr;
    TFormula* FFormula = nullptr;
    TString FFormat;
    bool FInvisibles = false;
    bool FSumsOnly = false;

    // The rows in formula order, and the compiled input of each sum row by the row's Expression.
    std::vector<TFormulaValue> FValues;
    std::vector<std::unique_ptr<TFormulaExpression>> FExpressions;
    TPositionsList FSumList;
    TPositionsList FRubricList;
    // The items whose records are needed, sorted by number, each once.
    TItemArray FItems;
    // The handle of each key by its trimmed, upper-cased text.
    std::unordered_map<TString, int32_t> FKeyHash;
    std::vector<TBound> FBound;
    // The double select of each KindIndex.
    std::vector<const TSelect*> FDoubleSelects;

    TRowTotals FTotals;
    std::unique_ptr<TConsolidationWriter> FWriter;
    std::unique_ptr<TQueryVisual> FVisual;
};

}  // namespace molvex

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "command/Identifier.h"
#include "command/NameHashList.h"
#include "foundation/TypeEncoding.h"
#include "model/formulas/FormulaItem.h"
#include "model/formulas/FormulaItemList.h"
#include "model/formulas/FormulaSum.h"
#include "model/formulas/TypeFormula.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TDimension;
class THttpCommandStrings;
class TItem;
class TModelDatabase;
class TTextExport;

// One row of a formula, owned by it: a sum row or an item row.
struct TFormulaRow {
    std::unique_ptr<TFormulaSum> Sum;
    std::unique_ptr<TFormulaItem> Item;

    bool IsSum() const { return Sum != nullptr; }
};

// A named, ordered list of rows over the items of one dimension: item rows (an item with a rubric,
// a factor and an invisible flag) and sum rows (a named row whose input expression computes it from
// the rows before it). The order is the order of evaluation and of every output: a new row goes at
// the end and no row ever moves. Sums are found by name (trimmed, any case; unique in the formula),
// item rows by item number. The commands refuse a second row of an item; an import does not, and
// then the item index keeps the first. The formula list gives the number (1000 and up) and keeps
// at most one formula of the dimension the default.
class TFormula : public TIdentifier {
public:
    explicit TFormula(TDimension& dimension);
    ~TFormula() override;

    TDimension& Dimension() const { return *FDimension; }
    TModelDatabase* Database() const;
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    size_t Count() const { return FList.size(); }
    const std::vector<TFormulaRow>& Rows() const { return FList; }
    const TFormulaItemList& ItemList() const { return FItemList; }
    int32_t Sums() const { return FSums; }
    int32_t Items() const { return FItems; }

    TFormulaSum* FindSum(TStringView name) const { return FSumHash.FindObject(name); }
    // Appends a row of this formula. The sum's name must be free in the formula.
    TFormulaSum& AddSum(std::unique_ptr<TFormulaSum> sum);
    TFormulaItem& AddItem(TItem& item, TString rubric, double factor, bool invisible);
    void DeleteObject(size_t index);
    // Every row goes; name, captions and the default flag stay.
    void Clear();
    // The rows of source, copied in order; name, captions, number and the flag stay.
    void Assign(const TFormula& source);
    // Every item row, or those of the given items, wherever they stand; the sums keep their order.
    // The number of rows deleted.
    int32_t DeleteItems();
    int32_t DeleteItems(const TIdentifierArray& items);

    // ---- Commands (each reads its parameters from the command and answers through it; every
    // check runs before the first change) ----
    void CreateFormulaSum(TDataCommand& command);
    void EditFormulaSum(TDataCommand& command);
    void CreateFormulaItem(TDataCommand& command);
    void EditFormulaItem(TDataCommand& command);
    // "Delete Formula Sum" and "Delete Formula Item": each value a list of names; every name is
    // checked before the first row goes, and a row named twice goes once. The rows deleted, or
    // nothing after the error of the first name not found.
    std::optional<int32_t> DeleteFormulaSums(const TStringList& names, THttpCommandStrings& output);
    std::optional<int32_t> DeleteFormulaItems(const TStringList& names, THttpCommandStrings& output);
    // The values of the formula record: Formula, Caption1 to Caption10, Default, Sums, Items (the
    // item rows the user may see).
    void WriteRecord(TCommandAnswer& command) const;
    // The sum of that name, then the item row of the item of that name when the user may see it.
    void ShowFormulaItem(TCommandAnswer& command, TStringView name) const;
    void ShowFormulaItems(TCommandAnswer& command, bool sumsOnly, bool invisibles) const;

    // ---- Files ----
    // Formulas/<dimension number>_<formula number>.<ext>.
    TString FilePath(TStringView ext) const;
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output) const;
    // The text copy of the export: Formulas/<dimension number>#<dimension name>_<formula
    // number>#<formula name>.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;

private:
    // Takes the row out of the sum hash or the item index, and out of the counters.
    void ForgetRow(const TFormulaRow& row);
    void RenameSum(TFormulaSum& sum, const TString& name);
    // The entries of every Item line, each checked in turn: the item by name, the factor, the flag,
    // and whether the formula holds a row of the item (inFormula: it must; else it must not). The
    // first failure ends the read.
    bool ReadItemEntries(TDataCommand& command, bool inFormula, TFormulaItemFactorArray& entries) const;
    // Deletes in one pass every row that selected(row) picks, the others keeping their order; the
    // number deleted.
    template <typename F>
    int32_t DeleteRows(F selected);

    TDimension* FDimension;
    bool FDefault = false;
    std::vector<TFormulaRow> FList;
    TFormulaItemList FItemList;
    int32_t FSums = 0;
    int32_t FItems = 0;
    TNameHashList<TFormulaSum> FSumHash;
};
using TFormulaArray = std::vector<TFormula*>;

}  // namespace molvex

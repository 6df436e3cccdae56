#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TFormula;
class TTextExport;
struct TFormulaExportOptions;
struct TFormulaImportOptions;
struct TSetFormulaItemsOptions;

template <>
inline constexpr bool kDefaultFlagged<TFormula> = true;
extern template class TDimensionObjectList<TFormula>;

// The formulas of one dimension, numbered and named. Its key word is "Formula", and "<Default>"
// names the dimension's default formula wherever a formula is resolved with a command (not by Copy
// and Edit Formula, nor by Set Formula Items). The list keeps one formula the default, takes
// deleted items out of every formula, and runs the formula commands: it finds the formula a command
// names and does the work itself or hands the command to the formula. The command has checked the
// user's right on the dimension before; each runs under the database lock its API command declares
// (write for the changes, read for the listings and the export).
class TFormulaList : public TDimensionObjectList<TFormula> {
public:
    explicit TFormulaList(TDimension& dimension);
    ~TFormulaList() override;

    TDimension& Dimension() const;

    // The formula parsers take "<Default>" for the default formula: "No default formula." when
    // there is none. Deleted items leave every formula; the sums stay.

    // The formula commands. Create, copy, edit and the listings answer with records; the others
    // with "OK" (and "Records" where counted).
    void ClearFormula(TDataCommand& command);
    TFormula* CopyFormula(TDataCommand& command);
    TFormula* CreateFormula(TDataCommand& command);
    void DeleteFormula(TDataCommand& command);
    void EditFormula(TDataCommand& command);
    void ShowFormula(TDataCommand& command);
    void ShowFormulas(TDataCommand& command);
    void CreateFormulaSum(TDataCommand& command);
    void DeleteFormulaSum(TDataCommand& command);
    void EditFormulaSum(TDataCommand& command);
    void CreateFormulaItem(TDataCommand& command);
    void DeleteFormulaItem(TDataCommand& command);
    void EditFormulaItem(TDataCommand& command);
    void ShowFormulaItem(TDataCommand& command);
    void ShowFormulaItems(TDataCommand& command);
    // The formula as delimited text. Set Formula Items finds its formula by name alone and, with
    // Create, makes a missing one, which joins the list (and the default rule) only when the rows
    // went through.
    void ExportFormula(const TFormulaExportOptions& options, TDataCommand& command);
    void ImportFormula(const TFormulaImportOptions& options, TDataCommand& command);
    void SetFormulaItems(const TSetFormulaItemsOptions& options, TDataCommand& command);

    // Formulas/<dimension number>_List.tdat, then every formula's own file in number order.
};

}  // namespace molvex

#pragma once

#include <cstdint>

#include "foundation/TypeEncoding.h"
#include "model/dimensions/DimensionObjectList.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TFormula;
class TTextExport;
struct TSetFormulaItemsOptions;

template <>
inline constexpr bool kDefaultFlagged<TFormula> = true;
extern template class TDimensionObjectList<TFormula>;

// The formulas of one dimension, numbered and named. Its key word is "Formula", and "<Default>"
// names the dimension's default formula wherever a formula is resolved with a command (not by Copy
// and Edit Formula, nor by Set Formula Items). The list keeps one formula the default, takes
// deleted items out of every formula, and runs the commands that make, change or list whole
// formulas. The command has checked the
// user's right on the dimension before; each runs under the database lock its API command declares
// (write for the changes, read for the listings and the export).
class TFormulaList : public TDimensionObjectList<TFormula> {
public:
    explicit TFormulaList(TDimension& dimension);
    ~TFormulaList() override;

    TDimension& Dimension() const;

    // The formula parsers take "<Default>" for the default formula: "No default formula." when
    // there is none. Deleted items leave every formula; the sums stay.

    // The commands on the list (the listing is ShowList). Create, copy and edit answer with records; the others
    // with "OK" (and "Records" where counted). A command on one formula's sums, items, listings or
    // text names the formula's own operation in its declaration.
    void ClearFormula(TDataCommand& command);
    TFormula* CopyFormula(TDataCommand& command);
    TFormula* CreateFormula(TDataCommand& command);
    void DeleteFormula(TDataCommand& command);
    void EditFormula(TDataCommand& command);
    // Set Formula Items finds its formula by name alone and, with Create, makes a missing one,
    // which joins the list (and the default rule) only when the rows went through.
    void SetFormulaItems(const TSetFormulaItemsOptions& options, TDataCommand& command);

    // Formulas/<dimension number>_List.tdat, then every formula's own file in number order.
};

}  // namespace molvex

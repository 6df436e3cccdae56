#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"
#include "model/formulas/TypeRowImport.h"

namespace molvex {

class TDataCommand;
class TFormula;

// "Import Formula": the rows of sums and items, with the formula input and the rubric of a row.
struct TFormulaImportOptions : TSumRowImportOptions {
    int32_t Input = -1;
    int32_t Rubric = -1;
};

// "Set Formula Items": the formula by its name, whether it is made when missing, the Item and Sum
// values in request order (each with whether it is a sum; its parts Name, Caption1 to Caption10,
// Attribute, Rubric, Factor, Invisible and Input separated by the field separator outside square
// brackets) and the options of the rows.
struct TSetFormulaItemsOptions : TSetItemRowsOptions {
    TString Formula{};
    std::vector<std::pair<bool, TString>> Rows{};
};

// Reads formula rows from delimited lines, one row each, appended in line order. The rows are built
// into a formula of their own (empty with Clear, else a copy of the formula), which takes the place
// of the formula's rows only when the reading went through (with IgnoreErrors, with the rows that
// did); the items the rows create or change in the dimension follow at the same moment. A failed
// import leaves formula and dimension as they were.
class TFormulaImport : public TItemRowImport {
public:
    TFormulaImport(TFormula& formula, const TFormulaImportOptions& options);
    ~TFormulaImport() override;
    // The lines and the import options of "Set Formula Items": each value as a line of its kind,
    // name, captions, attribute, rubric, factor, flag and input, read without headers or quotes.
    static TStringList SetFormulaItemsLines(const TSetFormulaItemsOptions& options);
    static TFormulaImportOptions SetFormulaItemsImport(const TSetFormulaItemsOptions& options);

private:
    void Start() override;
    bool ImportLine(TDataCommand& command, TStringView line) override;
    void Commit() override;
    bool ReadItem(TDataCommand& command, TStringView line, TStringView name, TString rubric, double factor,
                  bool invisible);
    bool ReadSum(TDataCommand& command, TStringView line, TStringView name, TString rubric, double factor,
                 bool invisible, TString input);
    TStringView Field(int32_t column) const;

    TFormula& FFormula;
    const TFormulaImportOptions& FOptions;
    size_t FColumns = 0;
    std::unique_ptr<TFormula> FBuild;
};

}  // namespace molvex

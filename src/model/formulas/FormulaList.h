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

// The formulas of one dimension, numbered and named. Its key word is "Formula", and "<Default>"
// names the dimension's default formula wherever a formula is resolved with a command (not by Copy
// and Edit Formula, nor by Set Formula Items). The list keeps one formula the default, takes
// deleted items out of every formula, and runs the formula commands: it finds the formula a command
// names and does the work itself or hands the command to the formula. The command has checked the
// user's right on the dimension before; each runs under the database lock its API command declares
// (write for the changes, read for the listings and the export).
class TFormulaList : public TDimensionObjectList {
public:
    explicit TFormulaList(TDimension& dimension);
    ~TFormulaList() override;

    TFormula& Formula(size_t index) const;
    // The first formula in number order that carries the Default flag; nullptr when none does.
    TFormula* GetDefault() const;

    // The formula parsers, each taking "<Default>" (trimmed, any case) for the default formula:
    // "No default formula." when there is none.
    using TDimensionObjectList::ParseIdentifier;
    using TDimensionObjectList::ParseIdentifiers;
    bool ParseIdentifier(TDataCommand& command, bool fixed, TIdentifier*& identifier) const override;
    bool ParseIdentifier(TDataCommand& command, TStringView text, TIdentifier*& identifier) const override;
    bool ParseIdentifier(TStringView text, TIdentifier*& identifier) const override;
    // All Formula lines: the formulas in number order, each once.
    bool ParseIdentifiers(TDataCommand& command, bool fixed, TIdentifierArray& identifiers) const override;
    // One comma list: the formulas in the order first named.
    bool ParseIdentifiers(TDataCommand& command, TStringView text, TIdentifierArray& identifiers) const override;

    // Every item, or the given ones, leave every formula; the sums stay.
    void DeleteItems();
    void DeleteItems(const TIdentifierArray& items);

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
    bool LoadFile(TDataCommand& command);
    bool SaveFile(TDataCommand& command);
    // The formulas' text copies of the export; every one is written even when one fails.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding);

private:
    // The default rule: a formula that took the flag takes it from the first other that has it;
    // otherwise, when no formula has it, the formula named like the dimension gets it, else the
    // formula whose name sorts first.
    void UpdateDefault(TFormula* formula);
    static bool IsDefaultReference(TStringView text);
    bool ResolveFormula(TDataCommand& command, TStringView text, TFormula*& formula) const;
    // The command's formula (the first Formula line, "<Default>" taken) handed to run, under the
    // guard of the operation.
    template <typename F>
    void OnFormula(TDataCommand& command, TStringView guard, F run);
    TString FilePath(TStringView ext) const;
};

}  // namespace molvex

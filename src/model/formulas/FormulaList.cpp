/*
 * Carries out the commands that create, edit, copy, delete, clear and fill the formulas of a
 * dimension. Each runs its body under command.Guarded and returns from it early when parsing or a
 * lookup fails. A new formula is built outside the list and handed over by Insert, after which it
 * is reached through the reference Insert returns. UpdateDefault follows the steps that may change
 * which formula is the default.
 */
#include "model/formulas/FormulaList.h"

#include <algorithm>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilIdentifier.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionObjectListImpl.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

// The explicit instantiation puts the list's member code for TFormula into this source file, where
// the template's Impl header and the full TFormula type are both included.
template class TDimensionObjectList<TFormula>;

TFormulaList::TFormulaList(TDimension& dimension) : TDimensionObjectList(dimension, u"Formula", u"Formulas") {}

TFormulaList::~TFormulaList() = default;

TDimension& TFormulaList::Dimension() const { return Owner(); }

// ---- Formula commands ----------------------------------------------------------------------

TFormula* TFormulaList::CreateFormula(TDataCommand& command) {
    // Stays null when the parse stops the command, which tells the caller that no formula was
    // made.
    TFormula* created = nullptr;
    command.Guarded(u"09A9E5D2-5D1F-43F0-B1D1-389B2820C1DF", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto formula = std::make_unique<TFormula>(Dimension());
        formula->SetName(name);
        formula->SetCaptions(captions);
        formula->SetDefault(command.Bool(u"Default"));
        // The local pointer is empty after the move, so created is taken from the reference Insert
        // returns.
        created = &Insert(std::move(formula));
        UpdateDefault(created);
        ShowRecord(*created, command);
    });
    return created;
}

void TFormulaList::EditFormula(TDataCommand& command) {
    command.Guarded(u"507C8303-70D2-4A98-BC88-B4D5F6820DA7", [&] {
        TFormula* formula = EditNameCaptions(command);
        if (!formula) return;
        // The flag is touched only when Default is given, so an edit of the name or captions alone
        // leaves it as it was.
        if (command.Given(u"Default")) {
            formula->SetDefault(command.Bool(u"Default"));
            UpdateDefault(formula);
        }
        ShowRecord(*formula, command);
    });
}

// The copy is never the default formula.
TFormula* TFormulaList::CopyFormula(TDataCommand& command) {
    TFormula* copied = nullptr;
    command.Guarded(u"D9FC8467-DDF4-4F34-BF2E-1F79F1C22752", [&] {
        const TString copyName = command.Text(u"Copy");
        TIdentifier* identifier;
        if (!ParseCopy(command.Output(), command.Text(Key()), copyName, identifier)) return;
        const TFormula& source = Of(*identifier);
        auto formula = std::make_unique<TFormula>(Dimension());
        // ParseCopy was handed the text as the command gave it, so blanks around the name are
        // taken off here.
        formula->SetName(StrTrim(copyName));
        formula->SetCaptions(source.Captions());
        formula->Assign(source);
        copied = &Insert(std::move(formula));
        ShowRecord(*copied, command);
    });
    return copied;
}

void TFormulaList::DeleteFormula(TDataCommand& command) {
    command.Guarded(u"45716C2D-5F93-413A-949C-AF0B35AA04D9", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        const int32_t deleted = DeleteIdentifiers(identifiers);
        // The default formula may have been among those deleted; null is passed because no formula
        // is put forward in its place.
        UpdateDefault(nullptr);
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TFormulaList::ClearFormula(TDataCommand& command) {
    command.Guarded(u"1B13160B-69B8-459E-8474-0311DE9F8405", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        // The formulas are cleared in place and stay in the list.
        for (TIdentifier* formula : identifiers) Of(*formula).Clear();
        command.Output().Ok();
    });
}

// A formula made here is filled before it joins the list, so rows that fail leave no formula behind
// and the default where it was.
void TFormulaList::SetFormulaItems(const TSetFormulaItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"D2DCF4E4-62B4-4489-BC91-B89741566033", [&] {
        auto* formula = FindName(options.Formula);
        std::unique_ptr<TFormula> created;
        if (!formula) {
            if (!options.Create) {
                command.Output().Error(u"Formula not found.");
                command.Output().Value(u"Formula", options.Formula);
                return;
            }
            TString name;
            TCaptionArray captions;
            if (!ParseCreate(command, name, captions)) return;
            created = std::make_unique<TFormula>(Dimension());
            created->SetName(name);
            created->SetCaptions(captions);
            created->SetDefault(command.Bool(u"Default"));
            // Only a plain pointer is taken here: created keeps ownership, so a return before the
            // Insert below destroys the new formula. For a formula found by name created stays
            // null, and the rows go into the one already in the list.
            formula = created.get();
        }
        // The import object keeps a reference to these options, so they are held in a local that
        // outlives it.
        const TFormulaImportOptions import = TFormulaImport::SetFormulaItemsImport(options);
        if (!TFormulaImport(*formula, import).ImportList(command, TFormulaImport::SetFormulaItemsLines(options)))
            return;
        // Reached only when the import succeeded; a formula that was already in the list is not
        // inserted again and leaves the default alone.
        if (created) UpdateDefault(&Insert(std::move(created)));
    });
}

}  // namespace molvex

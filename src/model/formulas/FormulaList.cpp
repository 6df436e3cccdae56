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
#include "model/formulas/FormulaExport.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

template class TDimensionObjectList<TFormula>;

TFormulaList::TFormulaList(TDimension& dimension) : TDimensionObjectList(dimension, u"Formula", u"Formulas") {}

TFormulaList::~TFormulaList() = default;

TDimension& TFormulaList::Dimension() const { return Owner(); }

// ---- Formula commands ----------------------------------------------------------------------

TFormula* TFormulaList::CreateFormula(TDataCommand& command) {
    TFormula* created = nullptr;
    command.Guarded(u"09A9E5D2-5D1F-43F0-B1D1-389B2820C1DF", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        auto formula = std::make_unique<TFormula>(Dimension());
        formula->SetName(name);
        formula->SetCaptions(captions);
        formula->SetDefault(command.Bool(u"Default"));
        created = &Insert(std::move(formula));
        UpdateDefault(created);
        created->ShowFormula(command);
    });
    return created;
}

void TFormulaList::EditFormula(TDataCommand& command) {
    command.Guarded(u"507C8303-70D2-4A98-BC88-B4D5F6820DA7", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TFormula& formula = Of(*identifier);
        formula.SetName(name);
        formula.SetCaptions(captions);
        if (command.Given(u"Default")) {
            formula.SetDefault(command.Bool(u"Default"));
            UpdateDefault(&formula);
        }
        formula.ShowFormula(command);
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
        formula->SetName(StrTrim(copyName));
        formula->SetCaptions(source.Captions());
        formula->Assign(source);
        copied = &Insert(std::move(formula));
        copied->ShowFormula(command);
    });
    return copied;
}

void TFormulaList::DeleteFormula(TDataCommand& command) {
    command.Guarded(u"45716C2D-5F93-413A-949C-AF0B35AA04D9", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        const int32_t deleted = DeleteIdentifiers(identifiers);
        UpdateDefault(nullptr);
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TFormulaList::ClearFormula(TDataCommand& command) {
    command.Guarded(u"1B13160B-69B8-459E-8474-0311DE9F8405", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, false, identifiers)) return;
        for (TIdentifier* formula : identifiers) Of(*formula).Clear();
        command.Output().Ok();
    });
}

void TFormulaList::ShowFormula(TDataCommand& command) {
    OnObject(command, u"BF277882-2B5B-4F34-B907-C31A126281DC",
             [&](TFormula& formula) { formula.ShowFormula(command); });
}

void TFormulaList::ShowFormulas(TDataCommand& command) {
    ShowObjects(command, u"DA7DF6B7-2B4E-45F8-9461-7430D3EA0304",
                [&](TIdentifier& formula) { Of(formula).WriteRecord(command); });
}

void TFormulaList::CreateFormulaSum(TDataCommand& command) {
    OnObject(command, u"FFEDF307-EA07-4FC9-BEA4-C21B4CE458BC",
             [&](TFormula& formula) { formula.CreateFormulaSum(command); });
}

void TFormulaList::DeleteFormulaSum(TDataCommand& command) {
    OnObject(command, u"AB2319C3-2253-46EB-841B-09714222BA16",
             [&](TFormula& formula) { formula.DeleteFormulaSum(command); });
}

void TFormulaList::EditFormulaSum(TDataCommand& command) {
    OnObject(command, u"202C32E3-DD5E-4DA5-8911-833456BBE592",
             [&](TFormula& formula) { formula.EditFormulaSum(command); });
}

void TFormulaList::CreateFormulaItem(TDataCommand& command) {
    OnObject(command, u"8BECCC18-55F3-4705-8020-4E9EF2980527",
             [&](TFormula& formula) { formula.CreateFormulaItem(command); });
}

void TFormulaList::DeleteFormulaItem(TDataCommand& command) {
    OnObject(command, u"A4523B72-577A-4CB8-82DD-0FF92DBE8161",
             [&](TFormula& formula) { formula.DeleteFormulaItem(command); });
}

void TFormulaList::EditFormulaItem(TDataCommand& command) {
    OnObject(command, u"7BD80750-62C4-46FE-86BB-9FC81B96AF22",
             [&](TFormula& formula) { formula.EditFormulaItem(command); });
}

void TFormulaList::ShowFormulaItem(TDataCommand& command) {
    OnObject(command, u"2202EF96-DF2B-4B34-8915-6049A2E96496", [&](TFormula& formula) {
        TString name;
        LastGiven(command, u"Item", name);
        formula.ShowFormulaItem(command, name);
    });
}

// Invisibles counts as true unless it is given false, whatever default the command declares.
void TFormulaList::ShowFormulaItems(TDataCommand& command) {
    OnObject(command, u"2977BFFF-A1BD-4F4B-9279-E1913ACE1D45", [&](TFormula& formula) {
        const bool invisibles = !command.Given(u"Invisibles") || command.Bool(u"Invisibles");
        formula.ShowFormulaItems(command, command.Given(u"SumsOnly") && command.Bool(u"SumsOnly"), invisibles);
    });
}

// ---- Text ----------------------------------------------------------------------------------

void TFormulaList::ExportFormula(const TFormulaExportOptions& options, TDataCommand& command) {
    OnObject(command, u"D66954BA-A09A-468D-A682-DF64EBE271E1",
             [&](TFormula& formula) { TFormulaExport(formula, options).Export(command); });
}

void TFormulaList::ImportFormula(const TFormulaImportOptions& options, TDataCommand& command) {
    OnObject(command, u"550A4A94-C9C6-45B9-AB4C-C3364B47A621",
             [&](TFormula& formula) { TFormulaImport(formula, options).ImportFile(command); });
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
            formula = created.get();
        }
        const TFormulaImportOptions import = TFormulaImport::SetFormulaItemsImport(options);
        if (!TFormulaImport(*formula, import).ImportList(command, TFormulaImport::SetFormulaItemsLines(options)))
            return;
        if (created) UpdateDefault(&Insert(std::move(created)));
    });
}

}  // namespace molvex

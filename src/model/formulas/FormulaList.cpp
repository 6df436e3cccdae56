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
#include "model/dimensions/ModelDatabase.h"
#include "model/formulas/Formula.h"
#include "model/formulas/FormulaExport.h"
#include "model/formulas/FormulaImport.h"

namespace molvex {

namespace {

TFormula& AsFormula(TIdentifier& identifier) { return static_cast<TFormula&>(identifier); }

}  // namespace

TFormulaList::TFormulaList(TDimension& dimension) : TDimensionObjectList(dimension, u"Formula") {}

TFormulaList::~TFormulaList() = default;

TFormula& TFormulaList::Formula(size_t index) const { return AsFormula((*this)[index]); }

TFormula* TFormulaList::GetDefault() const { return DefaultObject<TFormula>(); }

void TFormulaList::UpdateDefault(TFormula* formula) { UpdateDefaultObject(formula); }

// ---- Parsers -------------------------------------------------------------------------------

bool TFormulaList::IsDefaultReference(TStringView text) { return StrSame(text, u"<Default>"); }

bool TFormulaList::ResolveFormula(TDataCommand& command, TStringView text, TFormula*& formula) const {
    if (IsDefaultReference(text)) {
        formula = GetDefault();
        if (formula) return true;
        command.Output().Error(u"No default formula.");
        return false;
    }
    formula = static_cast<TFormula*>(FindNameHashIdentifier(text));
    return formula || NotFound(command, text);
}

// Formulas are never fixed: the flag refuses none.
bool TFormulaList::ParseIdentifier(TDataCommand& command, bool, TIdentifier*& identifier) const {
    TFormula* formula;
    const bool found = ResolveFormula(command, KeyValue(command), formula);
    identifier = formula;
    return found;
}

bool TFormulaList::ParseIdentifier(TDataCommand& command, TStringView text, TIdentifier*& identifier) const {
    TFormula* formula;
    const bool found = ResolveFormula(command, text, formula);
    identifier = formula;
    return found;
}

bool TFormulaList::ParseIdentifier(TStringView text, TIdentifier*& identifier) const {
    identifier = IsDefaultReference(text) ? GetDefault() : FindNameHashIdentifier(text);
    return identifier != nullptr;
}

bool TFormulaList::ParseIdentifiers(TDataCommand& command, bool, TIdentifierArray& identifiers) const {
    identifiers.clear();
    for (const TString& value : command.Texts(Key())) {
        if (StrTrimView(value).empty()) continue;
        TStringArray parts;
        ParseSplitComma(value, parts);
        for (const TString& part : parts) {
            TFormula* formula;
            if (!ResolveFormula(command, part, formula)) return false;
            IdentifierInsert(formula, identifiers);
        }
    }
    return true;
}

bool TFormulaList::ParseIdentifiers(TDataCommand& command, TStringView text, TIdentifierArray& identifiers) const {
    identifiers.clear();
    if (text.empty()) return true;
    TStringArray parts;
    ParseSplitComma(text, parts);
    for (const TString& part : parts) {
        TFormula* formula;
        if (!ResolveFormula(command, part, formula)) return false;
        if (std::find(identifiers.begin(), identifiers.end(), formula) == identifiers.end())
            identifiers.push_back(formula);
    }
    return true;
}

// ---- Items ---------------------------------------------------------------------------------

void TFormulaList::DeleteItems() {
    for (size_t i = 0; i < Count(); ++i) Formula(i).DeleteItems();
}

void TFormulaList::DeleteItems(const TIdentifierArray& items) {
    for (size_t i = 0; i < Count(); ++i) Formula(i).DeleteItems(items);
}

// ---- Formula commands ----------------------------------------------------------------------

template <typename F>
void TFormulaList::OnFormula(TDataCommand& command, TStringView guard, F run) {
    command.Guarded(guard, [&] {
        TIdentifier* identifier;
        if (ParseIdentifier(command, false, identifier)) run(AsFormula(*identifier));
    });
}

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
        created = &AsFormula(InsertIdentifier(std::move(formula)));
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
        TFormula& formula = AsFormula(*identifier);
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
        if (!ParseCopy(command, copyName, identifier)) return;
        const TFormula& source = AsFormula(*identifier);
        auto formula = std::make_unique<TFormula>(Dimension());
        formula->SetName(StrTrim(copyName));
        formula->SetCaptions(source.Captions());
        formula->Assign(source);
        copied = &AsFormula(InsertIdentifier(std::move(formula)));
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
        for (TIdentifier* formula : identifiers) AsFormula(*formula).Clear();
        command.Output().Ok();
    });
}

void TFormulaList::ShowFormula(TDataCommand& command) {
    OnFormula(command, u"BF277882-2B5B-4F34-B907-C31A126281DC",
              [&](TFormula& formula) { formula.ShowFormula(command); });
}

void TFormulaList::ShowFormulas(TDataCommand& command) {
    ShowObjects(command, u"DA7DF6B7-2B4E-45F8-9461-7430D3EA0304",
                [&](TIdentifier& formula) { AsFormula(formula).WriteRecord(command); });
}

void TFormulaList::CreateFormulaSum(TDataCommand& command) {
    OnFormula(command, u"FFEDF307-EA07-4FC9-BEA4-C21B4CE458BC",
              [&](TFormula& formula) { formula.CreateFormulaSum(command); });
}

void TFormulaList::DeleteFormulaSum(TDataCommand& command) {
    OnFormula(command, u"AB2319C3-2253-46EB-841B-09714222BA16",
              [&](TFormula& formula) { formula.DeleteFormulaSum(command); });
}

void TFormulaList::EditFormulaSum(TDataCommand& command) {
    OnFormula(command, u"202C32E3-DD5E-4DA5-8911-833456BBE592",
              [&](TFormula& formula) { formula.EditFormulaSum(command); });
}

void TFormulaList::CreateFormulaItem(TDataCommand& command) {
    OnFormula(command, u"8BECCC18-55F3-4705-8020-4E9EF2980527",
              [&](TFormula& formula) { formula.CreateFormulaItem(command); });
}

void TFormulaList::DeleteFormulaItem(TDataCommand& command) {
    OnFormula(command, u"A4523B72-577A-4CB8-82DD-0FF92DBE8161",
              [&](TFormula& formula) { formula.DeleteFormulaItem(command); });
}

void TFormulaList::EditFormulaItem(TDataCommand& command) {
    OnFormula(command, u"7BD80750-62C4-46FE-86BB-9FC81B96AF22",
              [&](TFormula& formula) { formula.EditFormulaItem(command); });
}

void TFormulaList::ShowFormulaItem(TDataCommand& command) {
    OnFormula(command, u"2202EF96-DF2B-4B34-8915-6049A2E96496", [&](TFormula& formula) {
        TString name;
        LastGiven(command, u"Item", name);
        formula.ShowFormulaItem(command, name);
    });
}

// Invisibles counts as true unless it is given false, whatever default the command declares.
void TFormulaList::ShowFormulaItems(TDataCommand& command) {
    OnFormula(command, u"2977BFFF-A1BD-4F4B-9279-E1913ACE1D45", [&](TFormula& formula) {
        const bool invisibles = !command.Given(u"Invisibles") || command.Bool(u"Invisibles");
        formula.ShowFormulaItems(command, command.Given(u"SumsOnly") && command.Bool(u"SumsOnly"), invisibles);
    });
}

// ---- Text ----------------------------------------------------------------------------------

void TFormulaList::ExportFormula(const TFormulaExportOptions& options, TDataCommand& command) {
    OnFormula(command, u"D66954BA-A09A-468D-A682-DF64EBE271E1",
              [&](TFormula& formula) { TFormulaExport(formula, options).Export(command); });
}

void TFormulaList::ImportFormula(const TFormulaImportOptions& options, TDataCommand& command) {
    OnFormula(command, u"550A4A94-C9C6-45B9-AB4C-C3364B47A621",
              [&](TFormula& formula) { TFormulaImport(formula, options).ImportFile(command); });
}

// A formula made here is filled before it joins the list, so rows that fail leave no formula behind
// and the default where it was.
void TFormulaList::SetFormulaItems(const TSetFormulaItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"D2DCF4E4-62B4-4489-BC91-B89741566033", [&] {
        auto* formula = static_cast<TFormula*>(FindNameHashIdentifier(options.Formula));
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
        if (created) UpdateDefault(&AsFormula(InsertIdentifier(std::move(created))));
    });
}

// ---- Files ---------------------------------------------------------------------------------

TString TFormulaList::FilePath(TStringView ext) const {
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Formulas/" + IntToStr(Dimension().Number()) + u"_List." +
           TString(ext);
}

bool TFormulaList::LoadFile(TDataCommand& command) {
    if (!LoadListFile(command, FilePath(u"tdat"), u"Formulas", [&] { return std::make_unique<TFormula>(Dimension()); }))
        return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Formula(i).LoadFile(command)) return false;
    UpdateDefault(nullptr);
    return true;
}

bool TFormulaList::SaveFile(TDataCommand& command) {
    if (!SaveListFile(command, FilePath(u"temp"), u"Formulas")) return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Formula(i).SaveFile(command)) return false;
    return true;
}

bool TFormulaList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                            TTextEncoding coding) {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i)
        saved = Formula(i).SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
    return saved;
}

}  // namespace molvex

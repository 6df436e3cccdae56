#include "model/formulas/FormulaImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/Formula.h"
#include "model/formulas/UtilFormula.h"

namespace molvex {

namespace {

// The parts of a "Set Formula Items" value as its lines hold them: name, ten captions, attribute,
// rubric, factor, flag, input and one more, which no column reads.
constexpr size_t kSetFormulaItemsParts = 17;

}  // namespace

TFormulaImport::TFormulaImport(TFormula& formula, const TFormulaImportOptions& options)
    : TItemRowImport(formula.Dimension(), TTextRows::Of(options, options.Item), TItemRowTexts::Of(options)),
      FFormula(formula),
      FOptions(options) {
    const int32_t last =
        std::max({options.Attribute, options.Factor, options.Input, options.Invisible, options.Item, options.Kind,
                  options.Rubric, *std::max_element(options.Captions.begin(), options.Captions.end())});
    FColumns = static_cast<size_t>(last + 1);
}

TFormulaImport::~TFormulaImport() = default;

// The rows build a formula of their own: from nothing with Clear, else from a copy of the formula.
void TFormulaImport::Start() {
    FBuild = std::make_unique<TFormula>(FFormula.Dimension());
    if (!FOptions.Clear) FBuild->Assign(FFormula);
}

void TFormulaImport::Commit() {
    FFormula.Assign(*FBuild);
    FItems.Commit();
    FBuild.reset();
}

TStringView TFormulaImport::Field(int32_t column) const {
    return column < 0 ? TStringView() : TStringView(FFields[static_cast<size_t>(column)]);
}

bool TFormulaImport::ImportLine(TDataCommand& command, TStringView line) {
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields, FFieldBuffers);
    THttpCommandStrings& output = command.Output();

    const TString kind = ParseTrimBracket(StrUpperTrim(Field(FOptions.Kind)));
    const bool isItem = StrSame(kind, FOptions.ItemText);
    if (!isItem && !StrSame(kind, FOptions.SumText)) {
        output.Error(u"Invalid formula kind.");
        output.Value(u"FormulaKind", kind);
        return false;
    }
    const TStringView name = NameField(FOptions.Item, FNameBuffer);
    TString rubric(Field(FOptions.Rubric));
    // The factor and the flag may stand in one pair of brackets, as a "Set Formula Items" line
    // writes every other part.
    double factor = 1.0;
    if (FOptions.Factor >= 0) {
        const TStringView text = ParseTrimBracketView(Field(FOptions.Factor));
        if (!ReadFactor(text, factor)) return RowFailed(command.Output(), line, u"Invalid factor.", u"Factor", text);
    }
    bool invisible = false;
    if (FOptions.Invisible >= 0) {
        const TStringView text = ParseTrimBracketView(Field(FOptions.Invisible));
        if (!text.empty() && !StrTryBoolean(text, invisible))
            return RowFailed(command.Output(), line, u"Invalid invisible.", u"Invisible", text);
    }
    TString input;
    if (!isItem && FOptions.Input >= 0) {
        input = Field(FOptions.Input);
        TString message;
        if (!IsValidFormulaText(input, message))
            return RowFailed(command.Output(), line, u"Invalid formula.", u"Formula", input);
    }
    const bool read = isItem ? ReadItem(command, line, name, std::move(rubric), factor, invisible)
                             : ReadSum(command, line, name, std::move(rubric), factor, invisible, std::move(input));
    if (read) ++FRecords;
    return read;
}

// A second row of an item is appended as the first was: the import does not look for it.
bool TFormulaImport::ReadItem(TDataCommand& command, TStringView line, TStringView name, TString rubric, double factor,
                              bool invisible) {
    TItem* item = RowItem(command, line, name);
    if (!item) return false;
    FBuild->AddItem(*item, std::move(rubric), factor, invisible);
    return true;
}

// With Clear a sum named again is taken as read: the first row of a name holds.
bool TFormulaImport::ReadSum(TDataCommand& command, TStringView line, TStringView name, TString rubric, double factor,
                             bool invisible, TString input) {
    TCaptionArray captions;
    if (!ReadSumTexts(command.Output(), name, captions)) return false;
    if (FBuild->FindSum(name)) {
        if (FOptions.Clear) return true;
        return RowFailed(command.Output(), line, u"Sum already exists.", u"Sum", name);
    }
    auto sum = std::make_unique<TFormulaSum>(*FBuild, FBuild->Database());
    sum->SetName(TString(name));
    sum->SetCaptions(captions);
    sum->SetRubric(std::move(rubric));
    sum->SetFactor(factor);
    sum->SetInvisible(invisible);
    sum->SetInput(std::move(input));
    FBuild->AddSum(std::move(sum));
    return true;
}

TStringList TFormulaImport::SetFormulaItemsLines(const TSetFormulaItemsOptions& options) {
    TStringList lines;
    lines.reserve(options.Rows.size());
    for (const auto& [isSum, value] : options.Rows)
        lines.push_back(SetItemsLine(isSum ? u"SUM" : u"ITEM", value, options.FieldSeparator, kSetFormulaItemsParts));
    return lines;
}

TFormulaImportOptions TFormulaImport::SetFormulaItemsImport(const TSetFormulaItemsOptions& options) {
    TFormulaImportOptions import;
    import.SetItemsRows(options, 1);
    import.Rubric = 13;
    import.Factor = 14;
    import.Invisible = 15;
    import.Input = 16;
    return import;
}

}  // namespace molvex

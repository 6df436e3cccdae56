#include "model/formulas/FormulaExport.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "command/DataCommand.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/Formula.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The writer's message is the system's alone, without the file's name.
void ExportError(TDataCommand& command, const TString& error) {
    command.Output().Error(u"Export error.");
    command.Output().Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

}  // namespace

TFormulaExport::TFormulaExport(const TFormula& formula, const TFormulaExportOptions& options)
    : FFormula(formula), FOptions(options) {}

void TFormulaExport::AddField(TString& line, TStringView text, bool brackets, bool quoted) const {
    line += FOptions.FieldSeparator;
    AppendTextField(line, text, brackets, quoted);
}

TString TFormulaExport::FactorText(double factor) const {
    TString text = FloatToStr(factor);
    if (FOptions.DecimalSeparator != u'.') std::replace(text.begin(), text.end(), u'.', FOptions.DecimalSeparator);
    return text;
}

// Brackets frame kind, name and captions; quotes every text but the factor and the flag.
void TFormulaExport::Export(TDataCommand& command) {
    TString path;
    if (!DatabaseFilePath(command, FOptions.File, path)) return;
    TTextWriter writer;
    if (!writer.Open(path, FOptions.Coding, true)) return ExportError(command, writer.Error());

    const bool brackets = FOptions.Brackets;
    const bool quoted = FOptions.Quoted;
    bool written = true;
    TString line;
    if (FOptions.Header) {
        AppendTextField(line, u"Kind", false, quoted);
        AddField(line, u"Item", false, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, u"Caption" + IntToStr(int64_t(c) + 1), false, quoted);
        if (FOptions.Attribute) AddField(line, u"Attribute", false, quoted);
        if (FOptions.Rubric) AddField(line, u"Rubric", false, quoted);
        if (FOptions.Factor) AddField(line, u"Factor", false, quoted);
        if (FOptions.Invisible) AddField(line, u"Invisible", false, quoted);
        if (FOptions.Input) AddField(line, u"Input", false, quoted);
        written = writer.WriteLine(line);
    }

    int64_t records = 0;
    const TPermittedItemsPtr permitted = FFormula.Dimension().Items().PermittedItems(command);
    for (const TFormulaRow& row : FFormula.Rows()) {
        if (!written || (FOptions.MaxRecords > 0 && records >= FOptions.MaxRecords)) break;
        if (!row.IsSum() && !permitted->Contains(row.Item->Item().Number())) continue;
        const TIdentifier& object = row.IsSum() ? static_cast<const TIdentifier&>(*row.Sum) : row.Item->Item();
        line.clear();
        AppendTextField(line, row.IsSum() ? u"SUM" : u"ITEM", brackets, quoted);
        AddField(line, object.Name(), brackets, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, object.Caption(c), brackets, quoted);
        if (FOptions.Attribute) {
            line += FOptions.FieldSeparator;
            AppendAttributes(line, object.Attributes(), quoted);
        }
        if (FOptions.Rubric) AddField(line, row.IsSum() ? row.Sum->Rubric() : row.Item->Rubric(), false, quoted);
        if (FOptions.Factor)
            AddField(line, FactorText(row.IsSum() ? row.Sum->Factor() : row.Item->Factor()), false, false);
        if (FOptions.Invisible) {
            const bool invisible = row.IsSum() ? row.Sum->Invisible() : row.Item->Invisible();
            AddField(line, invisible ? TStringView(u"True") : TStringView(u"False"), false, false);
        }
        if (FOptions.Input) AddField(line, row.IsSum() ? TStringView(row.Sum->Input()) : TStringView(), false, quoted);
        written = writer.WriteLine(line);
        ++records;
    }
    if (!writer.Close() || !written) return ExportError(command, writer.Error());
    command.Statistic().Value(u"Records", records);
    command.Output().Ok();
}

}  // namespace molvex

#include "model/trees/TreeExport.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "command/DataCommand.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Tree.h"
#include "model/trees/UtilTreeBuilder.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The writer's message is the system's alone, without the file's name.
void ExportError(TDataCommand& command, const TString& error) {
    command.Output().Error(u"Export error.");
    command.Output().Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

}  // namespace

TTreeExport::TTreeExport(const TTree& tree, const TTreeExportOptions& options) : FTree(tree), FOptions(options) {}

void TTreeExport::AddField(TString& line, TStringView text, bool brackets, bool quoted) const {
    line += FOptions.FieldSeparator;
    AppendTextField(line, text, brackets, quoted);
}

// Most rows repeat the factor of the row before (1 above all), so its text is made once.
const TString& TTreeExport::FactorText(double factor) {
    if (FFactorText.empty() || !(factor == FFactor)) {
        FFactor = factor;
        FFactorText = FloatToStr(factor);
        if (FOptions.DecimalSeparator != u'.')
            std::replace(FFactorText.begin(), FFactorText.end(), u'.', FOptions.DecimalSeparator);
    }
    return FFactorText;
}

// Brackets frame the names and the builder sort; quotes every text but the factor, the flag and
// the KPI.
void TTreeExport::Export(TDataCommand& command) {
    FRecords = 0;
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
        AddField(line, u"Parent", false, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, u"Caption" + IntToStr(int64_t(c) + 1), false, quoted);
        if (FOptions.Attribute) AddField(line, u"Attribute", false, quoted);
        if (FOptions.Factor) AddField(line, u"Factor", false, quoted);
        if (FOptions.Invisible) AddField(line, u"Invisible", false, quoted);
        if (FOptions.Kpi) AddField(line, u"Kpi", false, quoted);
        if (FOptions.Builder) AddField(line, u"Builder", false, quoted);
        if (FOptions.BuilderSort) AddField(line, u"BuilderSort", false, quoted);
        written = writer.WriteLine(line);
    }

    const auto row = [&](TStringView kind, const TIdentifier& object, const TTreeSum& parent, double factor,
                         bool invisible, const TTreeSum* sum) {
        if (!written || (FOptions.MaxRecords > 0 && FRecords >= FOptions.MaxRecords)) return;
        line.clear();
        AppendTextField(line, kind, brackets, quoted);
        AddField(line, object.Name(), brackets, quoted);
        AddField(line, parent.IsTop() ? TStringView(FOptions.Top) : TStringView(parent.Name()), brackets, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, object.Caption(c), brackets, quoted);
        if (FOptions.Attribute) {
            line += FOptions.FieldSeparator;
            AppendAttributes(line, object.Attributes(), quoted);
        }
        if (FOptions.Factor) AddField(line, FactorText(factor), false, false);
        if (FOptions.Invisible) AddField(line, invisible ? TStringView(u"True") : TStringView(u"False"), false, false);
        if (FOptions.Kpi) AddField(line, sum ? TStringView(sum->Kpi()) : TStringView(), false, false);
        if (FOptions.Builder) AddField(line, sum ? TStringView(sum->Builder()) : TStringView(), false, quoted);
        if (FOptions.BuilderSort)
            AddField(line, sum ? TreeBuilderSortToText(sum->BuilderSort()) : TString(), brackets, quoted);
        written = writer.WriteLine(line);
        ++FRecords;
    };
    const TPermittedItemsPtr permitted = FTree.Dimension().Items().PermittedItems(command);
    FTree.Walk(
        FTree.Top(),
        [&](const TTreeSum& sum, int32_t) {
            row(u"SUM", sum, *sum.ParentSum(), sum.Factor(), sum.Invisible(), &sum);
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t) {
            if (!permitted->Contains(treeItem.Item()->Number())) return;
            row(u"ITEM", *treeItem.Item(), *treeItem.ParentSum(), treeItem.Factor(), treeItem.Invisible(), nullptr);
        });
    if (!writer.Close() || !written) return ExportError(command, writer.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex

#include "model/formulas/DistributionExport.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "command/DataCommand.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/Distribution.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The writer's message is the system's alone, without the file's name.
void ExportError(TDataCommand& command, const TString& error) {
    command.Output().Error(u"Export error.");
    command.Output().Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

}  // namespace

TDistributionExport::TDistributionExport(const TDistribution& distribution, const TDistributionExportOptions& options)
    : FDistribution(distribution), FOptions(options) {}

void TDistributionExport::AddField(TString& line, TStringView text, bool brackets, bool quoted) const {
    line += FOptions.FieldSeparator;
    AppendTextField(line, text, brackets, quoted);
}

// Brackets frame the item and the captions; quotes every text, the attributes too, never the
// factor.
void TDistributionExport::Export(TDataCommand& command) {
    FRecords = 0;
    TString path;
    if (!DatabaseFilePath(command, FOptions.File, path)) return;
    const TPermittedItemsPtr permitted = FDistribution.Dimension().Items().PermittedItems(command);
    TTextWriter writer;
    if (!writer.Open(path, FOptions.Coding, true)) return ExportError(command, writer.Error());

    const bool brackets = FOptions.Brackets;
    const bool quoted = FOptions.Quoted;
    bool written = true;
    TString line;
    if (FOptions.Header) {
        AppendTextField(line, u"Item", false, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, u"Caption" + IntToStr(int64_t(c) + 1), false, quoted);
        if (FOptions.Attribute) AddField(line, u"Attribute", false, quoted);
        if (FOptions.Factor) AddField(line, u"Factor", false, quoted);
        written = writer.WriteLine(line);
    }
    for (const TDistributionItem& entry : FDistribution.Items()) {
        if (!written || (FOptions.MaxRecords > 0 && FRecords >= FOptions.MaxRecords)) break;
        if (!permitted->Contains(entry.Item->Number())) continue;
        const TItem& item = *entry.Item;
        line.clear();
        AppendTextField(line, item.Name(), brackets, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, item.Caption(c), brackets, quoted);
        if (FOptions.Attribute) {
            line += FOptions.FieldSeparator;
            AppendAttributes(line, item.Attributes(), quoted);
        }
        if (FOptions.Factor) {
            TString factor = FloatToStr(entry.Factor);
            if (FOptions.DecimalSeparator != u'.')
                std::replace(factor.begin(), factor.end(), u'.', FOptions.DecimalSeparator);
            line += FOptions.FieldSeparator;
            line += factor;
        }
        written = writer.WriteLine(line);
        ++FRecords;
    }
    if (!writer.Close() || !written) return ExportError(command, writer.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex

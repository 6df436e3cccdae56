#include "model/dimensions/DimensionExport.h"

#include <cerrno>
#include <system_error>

#include "command/DataCommand.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilModelText.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The writer's message is the system's alone, without the file's name.
void ExportError(TDataCommand& command, const TString& error) {
    command.Output().Error(u"Export error.");
    command.Output().Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

}  // namespace

TDimensionExport::TDimensionExport(const TDimension& dimension, const TDimensionExportOptions& options)
    : FDimension(dimension), FOptions(options) {}

void TDimensionExport::AddField(TString& line, TStringView text, bool brackets) const {
    if (!line.empty()) line += FOptions.FieldSeparator;
    AppendTextField(line, text, brackets, FOptions.Quoted);
}

void TDimensionExport::Export(TDataCommand& command) {
    FRecords = 0;
    TString path;
    if (!DatabaseFilePath(command, FOptions.File, path)) return;
    TTextWriter writer;
    if (!writer.Open(path, FOptions.Coding, true)) return ExportError(command, writer.Error());

    bool written = true;
    TString line;
    if (FOptions.Header) {
        // Header words are never bracketed.
        AddField(line, u"Item", false);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, u"Caption" + IntToStr(int64_t(c) + 1), false);
        if (FOptions.Attribute) AddField(line, u"Attribute", false);
        written = writer.WriteLine(line);
    }
    const TItemList& items = FDimension.Items();
    const size_t first = FOptions.StartRecord > 1 ? static_cast<size_t>(FOptions.StartRecord) - 1 : 0;
    for (size_t i = first; written && i < items.Count(); ++i) {
        const TItem& item = items.Item(i);
        // The name is never empty, so the first field starts the line.
        line.clear();
        AppendTextField(line, item.Name(), FOptions.Brackets, FOptions.Quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
            if (!FOptions.Captions[c]) continue;
            line += FOptions.FieldSeparator;
            AppendTextField(line, item.Caption(c), FOptions.Brackets, FOptions.Quoted);
        }
        // Attributes carry their own brackets.
        if (FOptions.Attribute) {
            line += FOptions.FieldSeparator;
            AppendAttributes(line, item.Attributes(), FOptions.Quoted);
        }
        written = writer.WriteLine(line);
        ++FRecords;
        if (FOptions.MaxRecords > 0 && FRecords >= FOptions.MaxRecords) break;
    }
    if (!writer.Close() || !written) return ExportError(command, writer.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex

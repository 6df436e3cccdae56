#include "model/trees/SubtreeExport.h"

#include <cerrno>
#include <system_error>

#include "command/DataCommand.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilString.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Subtree.h"
#include "model/trees/Tree.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// The writer's message is the system's alone, without the file's name.
void ExportError(TDataCommand& command, const TString& error) {
    command.Output().Error(u"Export error.");
    command.Output().Add(error.empty() ? Utf8ToStr(std::generic_category().message(EIO)) : error);
}

}  // namespace

TSubtreeExport::TSubtreeExport(const TSubtree& subtree, const TSubtreeExportOptions& options)
    : FSubtree(subtree), FOptions(options) {}

void TSubtreeExport::AddField(TString& line, TStringView text, bool brackets, bool quoted) const {
    line += FOptions.FieldSeparator;
    AppendTextField(line, text, brackets, quoted);
}

// Brackets frame the kind, the name and the captions; quotes every text, the attributes too.
void TSubtreeExport::Export(TDataCommand& command) {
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
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, u"Caption" + IntToStr(int64_t(c) + 1), false, quoted);
        if (FOptions.Attribute) AddField(line, u"Attribute", false, quoted);
        written = writer.WriteLine(line);
    }
    const auto row = [&](TStringView kind, const TIdentifier& object) {
        line.clear();
        AppendTextField(line, kind, brackets, quoted);
        AddField(line, object.Name(), brackets, quoted);
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c]) AddField(line, object.Caption(c), brackets, quoted);
        if (FOptions.Attribute) AddField(line, AttributeArrayToText(object.Attributes()), false, quoted);
        written = writer.WriteLine(line);
        ++FRecords;
    };
    for (const TSubtreeItem& entry : FSubtree.Items()) {
        if (!written || (FOptions.MaxRecords > 0 && FRecords >= FOptions.MaxRecords)) break;
        if (const TTreeSum* sum = FSubtree.EntrySum(entry))
            row(u"SUM", *sum);
        else if (const TTreeItem* treeItem = FSubtree.EntryItem(entry))
            row(u"ITEM", *treeItem->Item());
    }
    if (!writer.Close() || !written) return ExportError(command, writer.Error());
    command.Statistic().Value(u"Records", FRecords);
    command.Output().Ok();
}

}  // namespace molvex

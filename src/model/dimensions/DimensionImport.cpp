#include "model/dimensions/DimensionImport.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

void ReadingFailed(THttpCommandStrings& output, const TString& name) {
    output.Error(u"Reading file.");
    output.Value(u"File", name);
}

}  // namespace

TDimensionImport::TDimensionImport(TDimension& dimension, const TDimensionImportOptions& options)
    : FDimension(dimension),
      FOptions(options),
      FContains(HtmlDecode(options.Contains)),
      FSkip(HtmlDecode(options.Skip)),
      FChanges(dimension),
      FMaxNameLength(MaxNameLength()) {
    const int32_t last = std::max(
        {options.Item, options.Attribute, *std::max_element(options.Captions.begin(), options.Captions.end())});
    FColumns = static_cast<size_t>(last + 1);
}

// The statistic lines wait for the end: an import that fails has changed nothing, so it counts
// nothing either.
void TDimensionImport::Import(THttpCommand& command) {
    THttpCommandStrings& output = command.Output();
    if (FOptions.File.empty()) {
        output.Error(u"File is empty.");
        return;
    }
    TStringList paths, names;
    if (!DatabaseFileMatches(command, FOptions.File, paths, names)) return;
    if (FOptions.Clear) {
        // Clear Dimension refuses a calendar dimension too: its items are the calendar's.
        if (FDimension.IsFixed()) {
            output.Error(u"Fixed.");
            output.Value(u"Dimension", FDimension.Name());
            return;
        }
        FChanges.Clear();
    }
    for (size_t i = 0; i < paths.size(); ++i)
        if (!ImportFile(command, paths[i], names[i])) return;
    FChanges.Commit();
    output.Clear();
    for (TString& line : FStatistic) command.Statistic().Add(std::move(line));
    output.Ok();
}

bool TDimensionImport::ImportFile(THttpCommand& command, const TString& path, const TString& name) {
    THttpCommandStrings& output = command.Output();
    FLineCount = 0;
    FNewRecords = 0;
    FRecords = 0;
    FErrors = 0;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(StrToUtf8(path)), error)) {
        output.Error(u"File not found.");
        output.Value(u"File", name);
        return false;
    }
    TTextReader reader(ImportMaxLineLength());
    errno = 0;
    if (!reader.Open(path, FOptions.Coding)) {
        ReadingFailed(output, name);
        output.Add(Utf8ToStr(std::generic_category().message(errno != 0 ? errno : EIO)));
        return false;
    }
    if (!ImportTextRows(
            FOptions.Headers, FOptions.MaxRecords, FOptions.IgnoreErrors, FLineCount, FErrors,
            [&](TString& line) { return reader.ReadLine(line); },
            [&](const TString& line) { return ImportLine(command, line, name); },
            [&](const TStringList& lines, size_t count) {
                FChanges.PrefetchRows(lines, count, FOptions.Item, FOptions.FieldSeparator, FOptions.Quoted);
            }))
        return false;
    if (LineTooLong(output, reader, name)) return false;
    if (reader.Failed()) {
        ReadingFailed(output, name);
        return false;
    }
    const size_t slash = name.rfind(u'/');
    const TString file = slash == TString::npos ? name : name.substr(slash + 1);
    FStatistic.push_back(file + u": New=" + IntToStr(FNewRecords));
    FStatistic.push_back(file + u": Records=" + IntToStr(FRecords));
    FStatistic.push_back(file + u": Errors=" + IntToStr(FErrors));
    return true;
}

bool TDimensionImport::LineFailed(THttpCommand& command, TStringView line, const TString& name) const {
    command.Output().Value(u"File", name);
    FailedTextLine(command.Output(), FLineCount, line);
    return false;
}

// A caption's refusal names the caption alone. The captions stay views of the fields (or of their
// own buffers) until the item is known, so a new item's texts are copied once, into the item.
bool TDimensionImport::ReadTexts(THttpCommand& command, TStringView line, const TString& name) {
    for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
        const int32_t column = FOptions.Captions[c];
        if (column < 0) continue;
        // Most captions of a file are empty, as brackets of nothing where the export wrote them:
        // the fields come trimmed, so those two forms are all there is to see of them.
        const TStringView field = FFields[static_cast<size_t>(column)];
        FCaptions[c] =
            field.empty() || field == u"[]" ? TStringView() : FieldName(field, FOptions.Adjust, FCaptionBuffers[c]);
        // An empty caption, as most of a file's are, has nothing to check, and an adjusted one
        // has lost every reserved character already.
        if (!FOptions.Adjust && !FCaptions[c].empty() &&
            CheckNameErrorEx(command.Output(), u"Caption", FCaptions[c], false, true))
            return false;
    }
    if (FOptions.Attribute >= 0 &&
        !ReadFieldAttributes(command, FFields[static_cast<size_t>(FOptions.Attribute)], FOptions.Adjust, FAttributes))
        return LineFailed(command, line, name);
    return true;
}

bool TDimensionImport::ImportLine(THttpCommand& command, TStringView line, const TString& name) {
    if (TextLineSkipped(line, FContains, FSkip)) return true;
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields, FFieldBuffers);
    THttpCommandStrings& output = command.Output();

    TStringView itemName = FOptions.Item >= 0
                               ? FieldName(FFields[static_cast<size_t>(FOptions.Item)], FOptions.Adjust, FNameBuffer)
                               : TStringView();
    // An adjusted name has lost every reserved character already; the empty item's name has not.
    const bool cleaned = FOptions.Adjust && !itemName.empty();
    if (itemName.empty()) itemName = FOptions.EmptyItem;
    if (CheckNameErrorEx(output, u"Item", itemName, true, !cleaned, FMaxNameLength))
        return LineFailed(command, line, name);
    if (!ReadTexts(command, line, name)) return false;

    if (TItem* item = FChanges.Find(itemName)) {
        TItemCaptions captions;
        for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
            if (FOptions.Captions[c] < 0) continue;
            captions.Captions[c] = FCaptions[c];
            captions.Given[c] = true;
        }
        FChanges.Edit(*item, captions, FOptions.Attribute >= 0 ? &FAttributes : nullptr);
    } else {
        const TStringView missing = !FOptions.CreateItems  ? u"Item not found."
                                    : FDimension.IsFixed() ? u"Item not found in fixed dimension."
                                                           : TStringView();
        if (!missing.empty()) {
            output.Error(missing);
            output.Value(u"Dimension", FDimension.Name());
            output.Value(u"Item", itemName);
            return LineFailed(command, line, name);
        }
        if (!CheckMaxItems(output, FDimension)) return false;
        size_t used = 0;
        for (size_t c = 0; c < FOptions.Captions.size(); ++c)
            if (FOptions.Captions[c] >= 0 && !FCaptions[c].empty()) used = c + 1;
        // Made from their views rather than assigned to empty texts, which would take room to grow.
        std::vector<TString> captions;
        captions.reserve(used);
        for (size_t c = 0; c < used; ++c)
            captions.emplace_back(FOptions.Captions[c] >= 0 ? FCaptions[c] : TStringView());
        FChanges.Add(TString(itemName), std::move(captions),
                     FOptions.Attribute >= 0 ? std::move(FAttributes) : TAttributeArray());
        FAttributes.clear();
        ++FNewRecords;
    }
    ++FRecords;
    return true;
}

}  // namespace molvex

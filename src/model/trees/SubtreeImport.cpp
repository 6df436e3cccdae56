/*
 * Builds a subtree's entries from text rows without touching the subtree until all is done. Start
 * makes a separate subtree on the same tree, ImportLine splits each row and hands it to TakeItem
 * or TakeSum, and Commit assigns the collected entries and commits the item changes. Sum captions
 * work the other way round: they change at once while rows are read, so the first texts of each
 * sum are saved and the destructor puts them back unless Commit has run.
 */
#include "model/trees/SubtreeImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Subtree.h"
#include "model/trees/Tree.h"

namespace molvex {

// The base reads options before FOptions moves from it, as bases are initialized first.
TSubtreeImport::TSubtreeImport(TSubtree& subtree, TSubtreeImportOptions options)
    : TDimensionRowImport(subtree.Dimension(), TTextRows::Of(options)),
      FSubtree(subtree),
      FOptions(std::move(options)) {
    // FFields is indexed without a further check, so FColumns has to cover the highest column in
    // use: kind 0, item 1, captions up to 3 and no attribute give 4.
    int32_t last = std::max(
        {FOptions.Attribute, FOptions.Item, *std::max_element(FOptions.Captions.begin(), FOptions.Captions.end())});
    // The words ITEM and SUM stand in place of a kind column.
    if (FOptions.Kind != kColumnItem && FOptions.Kind != kColumnSum) last = std::max(last, FOptions.Kind);
    FColumns = static_cast<size_t>(last + 1);
}

// The captions of the sums go back as they were; the items' go back with their changes object.
TSubtreeImport::~TSubtreeImport() {
    if (FCommitted) return;
    for (auto& [sum, texts] : FSavedSums) sum->ShareTexts(texts);
}

void TSubtreeImport::Start() { FBuild = std::make_unique<TSubtree>(FSubtree.Tree()); }

void TSubtreeImport::Commit() {
    FSubtree.Assign(*FBuild);
    FItems.Commit();
    // From here on the destructor leaves the sums' new captions in place.
    FCommitted = true;
    FBuild.reset();
}

TString TSubtreeImport::NameField(int32_t column) const {
    if (column < 0) return TString();
    TString text = ParseTrimBracket(FFields[static_cast<size_t>(column)]);
    return FOptions.Adjust ? CheckCleanName(text) : text;
}

bool TSubtreeImport::ReadCaptions(THttpCommandStrings& output, TItemCaptions& captions) const {
    for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
        const int32_t column = FOptions.Captions[c];
        if (column < 0) continue;
        TString caption = NameField(column);
        if (CheckNameErrorEx(output, u"Caption", caption, false, true)) return false;
        // Given tells an empty caption in a given column from a column not given; only the former
        // replaces a sum's caption.
        captions.Given[c] = true;
        captions.Captions[c] = std::move(caption);
    }
    return true;
}

bool TSubtreeImport::ImportLine(TDataCommand& command, TStringView line) {
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields);
    TString kind;
    if (FOptions.Kind == kColumnItem)
        kind = FOptions.ItemText;
    else if (FOptions.Kind == kColumnSum)
        kind = FOptions.SumText;
    else if (FOptions.Kind >= 0)
        kind = ParseTrimBracket(StrUpperTrim(FFields[static_cast<size_t>(FOptions.Kind)]));
    // The item word is tested first, so it wins if both words are the same.
    const bool isItem = StrSame(kind, FOptions.ItemText);
    if (!isItem && !StrSame(kind, FOptions.SumText)) {
        command.Output().Error(u"Invalid tree kind.");
        command.Output().Value(u"TreeKind", kind);
        return false;
    }
    const TString name = NameField(FOptions.Item);
    if (!(isItem ? TakeItem(command, line, name) : TakeSum(command, line, name))) return false;
    ++FRecords;
    return true;
}

// Items are never made here: a subtree selects from what the tree holds.
bool TSubtreeImport::TakeItem(TDataCommand& command, TStringView line, const TString& name) {
    if (CheckNameErrorEx(command.Output(), u"Item", name, true, true, FMaxNameLength)) return false;
    TItem* item = FItems.Find(name);
    if (!item) return RowFailed(command.Output(), line, u"Item not found.", u"Item", name);
    if (!FSubtree.Tree().ItemHash().FindNumber(item->Number()))
        return RowFailed(command.Output(), line, u"Item not in tree.", u"Item", name);
    if (FOptions.EditItems) {
        TItemCaptions captions;
        if (!ReadCaptions(command.Output(), captions)) return false;
        TAttributeArray attributes;
        if (FOptions.Attribute >= 0 &&
            !ParseAttributes(command.Output(), FFields[static_cast<size_t>(FOptions.Attribute)], FOptions.Adjust,
                             attributes)) {
            FailedTextLine(command.Output(), FLineCount, line);
            return false;
        }
        // Reached only once captions and attributes have passed their checks, so a refused row
        // changes neither item nor entries. The nullptr stands for no attribute column, as against
        // an empty attribute text.
        FItems.Edit(*item, captions, FOptions.Attribute >= 0 ? &attributes : nullptr);
    }
    FBuild->AddItem(item->Number());
    return true;
}

// The entry takes the name as the tree spells it. The attribute column is not a sum's.
bool TSubtreeImport::TakeSum(TDataCommand& command, TStringView line, const TString& name) {
    if (CheckNameErrorEx(command.Output(), u"Sum", name, true, true, FMaxNameLength)) return false;
    TTreeSum* sum = FSubtree.Tree().FindSum(name);
    if (!sum) return RowFailed(command.Output(), line, u"Sum not in tree.", u"Sum", name);
    if (FOptions.EditSums) {
        TItemCaptions captions;
        if (!ReadCaptions(command.Output(), captions)) return false;
        const bool saved =
            std::any_of(FSavedSums.begin(), FSavedSums.end(), [&](const auto& entry) { return entry.first == sum; });
        // Saved once per sum, before its first change: if two rows set caption 1 to A and then B,
        // the saved texts are still those from before A.
        if (!saved) FSavedSums.emplace_back(sum, sum->Texts());
        for (size_t c = 0; c < captions.Given.size(); ++c)
            if (captions.Given[c]) sum->SetCaption(c, captions.Captions[c]);
    }
    FBuild->AddSum(sum->Name());
    return true;
}

}  // namespace molvex

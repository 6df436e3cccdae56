/*
 * Builds a new source for a subtable from text rows and swaps it in at the end. Start makes an
 * empty subtable of the same table, ImportLine splits each row and passes it to TakeItem or
 * TakeSum, and Commit hands the result to the target. Until then the sums gather in FBuild and the
 * items in FSourceItems, so the target's source stays as it was. Caption and attribute edits do
 * not wait: they go straight to the items and sums of the dimensions. FFields holds the current
 * row and is overwritten by the next.
 */
#include "model/subtables/SubtableImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilImportExport.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeSum.h"

namespace molvex {

// The base is initialised before the members, so TTextRows::Of still sees the full options; they
// are moved into FOptions only afterwards, and the body has to read FOptions.
TSubtableImport::TSubtableImport(TSubtable& subtable, TSubtableImportOptions options)
    : TTextRowImport(TTextRows::Of(options)), FSubtable(subtable), FOptions(std::move(options)) {
    // A negative index means the column is not given. The highest index decides how many fields a
    // row is split into: Kind 0, Item 1, one caption at 4 and Attribute 6 give 7. With no column
    // given, the result is 1.
    const int32_t last = std::max({FOptions.Attribute, FOptions.Item, FOptions.Kind,
                                   *std::max_element(FOptions.Captions.begin(), FOptions.Captions.end())});
    FColumns = static_cast<size_t>(std::max(last, 0) + 1);
    const TTableStorage& storage = subtable.Table().Storage();
    FHasDate = storage.FindDateDimension() >= 0;
    FHasTime = storage.FindTimeDimension() >= 0;
}

TSubtableImport::~TSubtableImport() = default;

void TSubtableImport::Start() {
    FBuild = std::make_unique<TSubtable>(FSubtable.Table());
    FSourceItems.clear();
}

// With IgnoreErrors the source is what the rows that went through built.
void TSubtableImport::Commit() {
    // The items have to be in FBuild before Assign, which takes the source from there as a whole.
    FBuild->SetSortedSourceItems(std::move(FSourceItems));
    FSubtable.Assign(*FBuild);
    FBuild.reset();
}

bool TSubtableImport::ImportLine(TDataCommand& command, TStringView line) {
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields);
    // Case, outer blanks and brackets do not matter: " [Item] " becomes "[ITEM]" and then "ITEM".
    // Without a Kind column the empty text is compared like any other value.
    const TString kind =
        FOptions.Kind >= 0 ? ParseTrimBracket(StrUpperTrim(FFields[static_cast<size_t>(FOptions.Kind)])) : TString();
    const bool isItem = StrSame(kind, FOptions.ItemText);
    if (!isItem && !StrSame(kind, FOptions.SumText)) {
        command.Output().Error(u"Invalid tree kind.");
        command.Output().Value(u"SubtableKind", kind);
        return false;
    }
    const TStringView reference =
        FOptions.Item >= 0 ? TStringView(FFields[static_cast<size_t>(FOptions.Item)]) : TStringView();
    // Only a row that was taken counts as a record. A repeated sum counts as well, since TakeSum
    // answers true for it.
    if (!(isItem ? TakeItem(command, line, reference) : TakeSum(command, reference))) return false;
    ++FRecords;
    return true;
}

bool TSubtableImport::CheckDimension(THttpCommandStrings& output, const TDimension& dimension) const {
    // Date and time are tested first, so a table with one date dimension also accepts items of
    // another; the number matters only for other dimensions.
    const bool held = dimension.IsDate()   ? FHasDate
                      : dimension.IsTime() ? FHasTime
                                           : FSubtable.Table().Storage().FindDimension(dimension.Number()) >= 0;
    if (held) return true;
    output.Error(u"Dimension not in table.");
    output.Value(u"Dimension", TStringView(dimension.Name()));
    return false;
}

bool TSubtableImport::ReadCaptions(THttpCommandStrings& output, std::array<bool, 10>& given,
                                   TCaptionArray& captions) const {
    for (size_t c = 0; c < FOptions.Captions.size(); ++c) {
        const int32_t column = FOptions.Captions[c];
        // Lets the callers tell a column that is missing, whose caption stays untouched, from one
        // that is there.
        given[c] = column >= 0;
        if (column < 0) continue;
        TString buffer;
        // Copied into a TString at once, because the result of FieldName may point into buffer,
        // which ends with this pass.
        captions[c] = TString(FieldName(FFields[static_cast<size_t>(column)], FOptions.Adjust, buffer));
        if (CheckNameErrorEx(output, u"Caption", captions[c], false, true)) return false;
    }
    return true;
}

// Items are never made here: a subtable selects from what the dimensions hold. The edits of a row
// are all checked before the first of them is made.
bool TSubtableImport::TakeItem(TDataCommand& command, TStringView line, TStringView reference) {
    THttpCommandStrings& output = command.Output();
    TItem* item = nullptr;
    if (!FSubtable.Table().Database().Dimensions().ParseItem(output, command.User().get(), reference, false, false,
                                                             item))
        return false;
    TDimension& dimension = *item->Dimension();
    if (!CheckDimension(output, dimension)) return false;
    if (FOptions.EditItems) {
        // Write permission is asked for only when the row may edit; merely selecting an item does
        // not need it here.
        if (!dimension.CheckWrite(output, command.User().get())) return false;
        std::array<bool, 10> given{};
        TCaptionArray captions;
        if (!ReadCaptions(output, given, captions)) return false;
        TAttributeArray attributes;
        if (FOptions.Attribute >= 0 && !ReadFieldAttributes(command, FFields[static_cast<size_t>(FOptions.Attribute)],
                                                            FOptions.Adjust, attributes)) {
            FailedTextLine(output, FLineCount, line);
            return false;
        }
        for (size_t c = 0; c < given.size(); ++c)
            if (given[c]) item->SetCaption(c, captions[c]);
        // With an Attribute column the item's attributes are replaced as a whole, not merged;
        // without one they are kept.
        if (FOptions.Attribute >= 0) item->ReplaceAttributes(attributes);
    }
    FSourceItems.push_back(item);
    return true;
}

// The entry keeps the sum's name as the tree spells it; a reference to the tree alone names its
// top, which the tree's index of sums does not hold, so that entry admits no item. The attribute
// column is not a sum's.
bool TSubtableImport::TakeSum(TDataCommand& command, TStringView reference) {
    THttpCommandStrings& output = command.Output();
    TTreeSum* sum = nullptr;
    if (!FSubtable.Table().Database().Dimensions().ParseTreeSum(output, reference, sum)) return false;
    const TTree& tree = sum->Tree();
    const TDimension& dimension = tree.Dimension();
    if (!CheckDimension(output, dimension)) return false;
    if (FOptions.EditSums) {
        if (!dimension.CheckWrite(output, command.User().get())) return false;
        std::array<bool, 10> given{};
        TCaptionArray captions;
        if (!ReadCaptions(output, given, captions)) return false;
        for (size_t c = 0; c < given.size(); ++c)
            if (given[c]) sum->SetCaption(c, captions[c]);
    }
    std::vector<TSourceDimensionTreeSum>& sums = FBuild->SourceSums();
    // A sum named by several rows enters the source once, at the place of its first row. Its
    // caption edits above are still made for each row, so the last one stands.
    const bool known = std::any_of(sums.begin(), sums.end(), [&](const TSourceDimensionTreeSum& entry) {
        return entry.Dimension == &dimension && entry.Tree == tree.Number() && StrSame(entry.Sum, sum->Name());
    });
    if (!known) sums.push_back({&dimension, tree.Number(), sum->Name()});
    return true;
}

}  // namespace molvex

/*
 * Writes the rows of a consolidation as the fields and records of an answer, and ranks dimension
 * items so that the storage can sort by their texts. Ranking and writing both take an item's text
 * from ItemText, so the sort follows the format and name switches of the answer. RankItems has to
 * run before the rows are loaded and Write after. A visual, when one is set, replaces the result
 * as the source of numbers and texts, but not of dimension items.
 */
#include "model/tables/query/ConsolidationWriter.h"

#include <algorithm>
#include <numeric>

#include "command/DataCommand.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "storage/ConsolidationSort.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationVisual.h"
#include "storage/StorageSelect.h"

namespace molvex {

TConsolidationWriter::TConsolidationWriter(const TDimensionList& dimensions, const TStorageSelect& selects,
                                           bool addName, bool nameWhenEmpty)
    : FSelects(selects),
      FDimensions(static_cast<size_t>(selects.Count()), nullptr),
      FAddName(addName),
      FNameWhenEmpty(nameWhenEmpty) {
    // Each dimension is looked up once here instead of once per record. The array is indexed by
    // the select's Index, and the places of value columns stay nullptr.
    for (const TSelect& select : selects.List())
        if (select.Kind == TSelectKind::skDimension)
            FDimensions[static_cast<size_t>(select.Index)] =
                static_cast<const TDimension*>(dimensions.FindIdentifier(select.Dimension));
}

TString TConsolidationWriter::ItemText(const TSelect& select, int32_t item) const {
    const TItem* found = nullptr;
    // Tested before the dimension, because this number stands for a fixed item that is not looked
    // up in the dimension's list. An item or dimension that is not found gives an empty text.
    if (item == kConversionErrorItem) {
        found = ConversionErrorItem();
    } else if (const TDimension* dimension = FDimensions[static_cast<size_t>(select.Index)]) {
        found = dimension->Items().FindItem(item);
    }
    return found != nullptr ? found->Format(select.Format, FAddName, FNameWhenEmpty) : TString();
}

// Gives each item of a dimension sort key a rank by its text, equal texts sharing one. Items 4, 7,
// 9 with the texts B, A, B are visited as 7, 4, 9 and get the ranks 0, 1, 1, so 4 and 9 tie and a
// later sort key can decide between them. Value columns get no ranks.
void TConsolidationWriter::RankItems(TConsolidationSort& sort, const TConsolidationStorage& result) const {
    for (int32_t key = 0; key < sort.Count(); ++key) {
        const TSelect& select = FSelects[sort.List()[static_cast<size_t>(key)].Select];
        if (select.Kind != TSelectKind::skDimension) continue;
        const std::vector<int32_t> items = result.GetItems(select.NewStorageIndex);
        TStringList texts;
        texts.reserve(items.size());
        for (const int32_t item : items) texts.push_back(ParseValueOrText(ItemText(select, item)));
        std::vector<size_t> order(items.size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return StrCompareText(texts[a], texts[b]) < 0; });
        std::vector<std::pair<int32_t, int32_t>> ranks(items.size());
        int32_t rank = 0;
        for (size_t position = 0; position < order.size(); ++position) {
            if (position > 0 && StrCompareText(texts[order[position - 1]], texts[order[position]]) != 0) ++rank;
            // Stored at the item's original position, so the pairs keep the order of GetItems and
            // not that of the texts.
            ranks[order[position]] = {items[order[position]], rank};
        }
        sort.SetRanks(key, std::move(ranks));
    }
}

void TConsolidationWriter::WriteFields(TDataCommand& command, const TStorageSelect& selects,
                                       std::initializer_list<std::pair<const char16_t*, TFieldKind>> leading,
                                       bool valuesOnly) {
    // The count and the loop below share this test; the number of fields announced has to equal
    // the number written.
    const auto shown = [&](const TSelect& select) { return !valuesOnly || select.Kind != TSelectKind::skDimension; };
    command.WriteFields(static_cast<int32_t>(leading.size()) +
                        static_cast<int32_t>(std::count_if(selects.List().begin(), selects.List().end(), shown)));
    for (const auto& [name, kind] : leading) command.WriteField(name, kind);
    for (const TSelect& select : selects.List())
        if (shown(select))
            command.WriteField(select.Caption,
                               select.Kind == TSelectKind::skDouble ? TFieldKind::fkDouble : TFieldKind::fkString);
}

void TConsolidationWriter::Write(TDataCommand& command, const TConsolidationStorage& result, int32_t maxRecords,
                                 bool nulls) const {
    WriteFields(command, FSelects);
    command.InitRecords();
    int32_t written = 0;
    const std::vector<uint32_t>& rows = result.Rows();
    for (size_t position = 0; position < rows.size() && !command.AnswerTooLarge(); ++position) {
        const uint32_t record = rows[position];
        // Emptiness is judged on the visual's values when one is set, so a row that the visual
        // fills is kept.
        if (nulls || !result.IsEmptyRow(record, FVisual)) {
            WriteValues(command, result, record);
            ++written;
        }
        // The limit goes by row position: with maxRecords 3 the loop ends after position 2. Zero
        // or less sets no limit.
        if (maxRecords > 0 && static_cast<int64_t>(position) >= maxRecords - 1) break;
    }
    // Only the records really written are counted, without the empty rows passed over.
    command.EndRecords(written);
}

void TConsolidationWriter::WriteValues(TDataCommand& command, const TConsolidationStorage& result,
                                       uint32_t record) const {
    for (const TSelect& select : FSelects.List()) {
        switch (select.Kind) {
            case TSelectKind::skDimension:
                command.WriteString(ItemText(select, result.SelectItem(record, select)));
                break;
            case TSelectKind::skDouble:
                // Division comes last, after the visual, which therefore computes on undivided
                // numbers: 2500 with a Division of 1000 is written as 2.5.
                command.WriteDouble(
                    (FVisual != nullptr ? FVisual->Double(record, select) : result.SelectDouble(record, select)) /
                    select.Division);
                break;
            case TSelectKind::skString:
                command.WriteString(FVisual != nullptr ? FVisual->String(record, select)
                                                       : result.SelectString(record, select));
                break;
        }
    }
}

}  // namespace molvex

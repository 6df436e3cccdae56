#include "model/tables/write/TableRecords.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/WriteStop.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/subtables/Subtable.h"
#include "model/tables/Table.h"
#include "model/tables/TableChangeVisual.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/UtilDatePart.h"
#include "model/tables/write/RecordLines.h"
#include "model/tables/write/RecordValues.h"
#include "model/tables/write/TableStorageChanges.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeSum.h"
#include "storage/RecordCache.h"

namespace molvex {

namespace {

using O = TRecordOption;

bool FailRecord(TDataCommand& command, TStringView message, int32_t record) {
    command.Output().Error(message);
    command.Output().Value(u"Record", record);
    return false;
}

// The filters of the record changes keep tree items of factor 0 and note no filter dates.
constexpr TRecordItemFlags kChangeFlags{0, true, false};

bool IsDateOrTime(const TDimension& dimension) { return dimension.IsDate() || dimension.IsTime(); }

// The value lists of the writes (VALUE, FACTOR, PERCENT, DISTRIBUTION, TARGET); any other option is
// not theirs and passes.
bool ApplyValues(TDataCommand& command, const TRecordParameter& parameter, TRecordValues& values) {
    switch (parameter.Option) {
        case O::roDistribution:
            return values.AddDistributions(command.Output(), parameter.Text);
        case O::roFactor:
        case O::roPercent:
            return values.AddFactors(command.Output(), parameter.Text, parameter.Option == O::roPercent);
        case O::roTarget:
            return values.AddTargets(command.Output(), parameter.Text);
        case O::roValue:
            return values.AddValues(command.Output(), parameter.Text);
        default:
            return true;
    }
}

// The request's lines into the selection (the filters and the table's subtable SUBTABLE names), the
// operation's own lines (its values, copies) through own; the selection closes once every line is
// read. False at the first error.
template <typename TOwn>
bool ReadSelection(const TTable& table, const TRecordRequest& request, const TRecordItemFlags& flags,
                   TRecordSelection& selection, THttpCommandStrings& output, TOwn&& own) {
    if (!request.Apply(&table, &selection, flags, output, own)) return false;
    selection.Close(false);
    return true;
}

// The calculated fields of a write of many records, from the command's Visual... lines and then
// those of the table calculation it names; false with the parser's error, before anything is
// written.
bool ParseChangeVisual(const TTable& table, TDataCommand& command, TTableChangeVisual& visual) {
    return visual.Parse(TRecordRequest::VisualLines(command, &table), command, command.Output());
}

// The end of a write of many records: their count as Records, then "OK".
void AnswerRecords(TDataCommand& command, int64_t records) {
    command.Statistic().Value(u"Records", records);
    command.Output().Ok();
}

// The item slots of one record: one per table dimension, in level order.
class TRecordSlots {
public:
    explicit TRecordSlots(const TLevelDimensions& levels)
        : FLevels(levels),
          FItems(static_cast<size_t>(levels.Storage().DimensionsCount()), nullptr),
          FNumbers(FItems.size(), -1),
          FChecked(FItems.size(), nullptr),
          FPermitted(FItems.size()) {
        for (size_t level = 0; level < FItems.size(); ++level)
            FDimensions.push_back(levels.Dimension(static_cast<int32_t>(level)));
    }

    TItemArray& Items() { return FItems; }
    TItemArray& DateParts() { return FDateParts; }

    // Set Record's placing: an empty slot takes the item, the same item again changes nothing, a
    // different one is "Dimension already exists."; an item of a fixed date or time dimension the
    // table lacks becomes a date part.
    bool Place(TDataCommand& command, TItem& item) {
        const int32_t level = FLevels.FindDimension(*item.Dimension());
        if (level < 0) {
            if (IsDateOrTime(*item.Dimension())) {
                AddDatePartItem(FDateParts, &item);
                return true;
            }
            return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", item.Dimension()->Name());
        }
        TItem*& slot = FItems[static_cast<size_t>(level)];
        if (slot && slot != &item)
            return FailValue(command.Output(), u"Dimension already exists.", u"Dimension", item.Dimension()->Name());
        slot = &item;
        return true;
    }
    // Set Records' placing: the item replaces its level's (found with FLevels.FindDimension).
    bool Replace(TDataCommand& command, TItem& item, int32_t level) {
        if (level < 0)
            return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", item.Dimension()->Name());
        Replace(item, item.Number(), level);
        return true;
    }
    // The same for an item of the table found before, with its number.
    void Replace(TItem& item, int32_t number, int32_t level) {
        FItems[static_cast<size_t>(level)] = &item;
        FNumbers[static_cast<size_t>(level)] = number;
    }
    // Set Records' key: the numbers of the items placed by Replace.
    const std::vector<int32_t>& Numbers() const { return FNumbers; }
    // Empty slots composed from the date parts; the first that stays empty answers its level.
    int32_t Compose() {
        for (size_t level = 0; level < FItems.size(); ++level) {
            if (FItems[level]) continue;
            FItems[level] = ComposeDateTimeItem(FDateParts, *FLevels.Dimension(static_cast<int32_t>(level)));
            if (!FItems[level]) return static_cast<int32_t>(level);
        }
        return -1;
    }
    int32_t Missing() const {
        for (size_t level = 0; level < FItems.size(); ++level)
            if (!FItems[level]) return static_cast<int32_t>(level);
        return -1;
    }
    // An item checked for the record before needs no second check: a user's permissions do not
    // change within a request, and a failing check ends it. A level whose dimension admits every
    // item to the user is known so after its first check.
    bool CheckPermissions(TDataCommand& command) {
        for (size_t level = 0; level < FItems.size(); ++level) {
            if (FItems[level] == FChecked[level]) continue;
            // The level's dimension is the item's, and is found without reading the item.
            const TItemList& items = FDimensions[level]->Items();
            if (!FPermitted[level]) FPermitted[level] = items.PermittedItems(command);
            if (!FPermitted[level]->All && !items.CheckPermission(command, *FItems[level])) return false;
            FChecked[level] = FItems[level];
        }
        return true;
    }
    void Key(std::vector<int32_t>& key) const {
        key.resize(FItems.size());
        for (size_t level = 0; level < FItems.size(); ++level) key[level] = FItems[level]->Number();
    }

private:
    const TLevelDimensions& FLevels;
    TItemArray FItems;
    std::vector<int32_t> FNumbers;
    TItemArray FDateParts;
    std::vector<TDimension*> FDimensions;
    TItemArray FChecked;
    // Per level, the items its dimension admits to the user, once a check needed them.
    std::vector<TPermittedItemsPtr> FPermitted;
};

// The kind word of a Set Records entry, as StrUpperTrim compares it: ITEM or I, VALUE, VAL or V.
enum class TEntryKind : uint8_t { ekItem, ekValue, ekOther };

TEntryKind KindOf(TStringView word) {
    // Upper-casing keeps the length, so a longer word is no kind; an ASCII one needs no mapping.
    char16_t upper[5];
    if (word.size() > std::size(upper)) return TEntryKind::ekOther;
    for (size_t index = 0; index < word.size(); ++index) {
        const char16_t c = word[index];
        if (c >= 0x80) {
            if (StrUpperTrimEquals(word, u"ITEM") || StrUpperTrimEquals(word, u"I")) return TEntryKind::ekItem;
            if (StrUpperTrimEquals(word, u"VALUE") || StrUpperTrimEquals(word, u"VAL") ||
                StrUpperTrimEquals(word, u"V"))
                return TEntryKind::ekValue;
            return TEntryKind::ekOther;
        }
        upper[index] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    const TStringView key(upper, word.size());
    if (key == u"ITEM" || key == u"I") return TEntryKind::ekItem;
    if (key == u"VALUE" || key == u"VAL" || key == u"V") return TEntryKind::ekValue;
    return TEntryKind::ekOther;
}

// A block of Set Records' lines, split and with their items and numbers read before the block is
// written. The blocks of a large request are made on several threads at once, and so making one
// only reads the model: its dimension names, item names and the table's levels. The lines of a
// request name the same few dimensions, each looked up once per block by its name as written, with
// its level. The lookups in a large dimension, one after the other, would each wait for memory in
// turn, and so the block's waits overlap. An item named as on the line before (items carry over)
// is taken again without a lookup, and none needs a copy of its name. Whatever is not found then
// simply goes the way of ParseItem when its line is written, which answers it (or makes the item).
class TRecordBlock {
public:
    // An item of a line found as its block was made: its level and number.
    struct TFoundItem {
        TItem* Item;
        int32_t Level;
        int32_t Number;
    };

    TRecordBlock(TDimensionList& dimensions, const TLevelDimensions& levels, bool adjust)
        : FDimensions(dimensions), FLevels(levels), FAdjust(adjust) {}

    // Splits the lines and looks up their items and numbers. The texts must stay until the block
    // is written: its views point into them.
    void Make(std::span<const TStringView> texts) {
        FLines.Clear();
        for (TStringView text : texts) FLines.Add(text);
        const size_t entries = FLines.Lines() == 0 ? 0 : FLines.First(FLines.Lines());
        FKinds.assign(entries, TEntryKind::ekOther);
        FResolved.assign(entries, nullptr);
        FDimensionOf.assign(entries, kUnknown);
        FNumbers.assign(entries, 0);
        FNumbered.assign(entries, 0);
        FLookups.clear();
        for (size_t index = 0; index < entries; ++index) {
            const std::span<const TStringView> entry = FLines.Entry(index);
            if (entry.size() != 3) continue;
            const TEntryKind kind = KindOf(entry[0]);
            FKinds[index] = kind;
            if (kind == TEntryKind::ekValue) {
                FNumbered[index] = StrTryNumber(entry[2], FNumbers[index]);
                continue;
            }
            if (kind != TEntryKind::ekItem || (FAdjust && NeedsCleaning(entry[2]))) continue;
            const size_t dimension = FindDimension(entry[1]);
            if (dimension == kUnknown) continue;
            FDimensionOf[index] = dimension;
            FLookups.push_back({index, dimension, entry[2], 0});
        }
        // First the slots of all names one right after the other, then with those read their keys
        // and items, as the name index allows; a dimension of shared names has no such index.
        for (TLookup& lookup : FLookups) {
            const TItemList& items = FEntries[lookup.Dimension].Dimension->Items();
            if (items.HasSharedNames()) continue;
            lookup.Hash = StrUpperTrimHash(lookup.Name);
            items.NameHash().Prefetch(lookup.Hash);
        }
        for (const TLookup& lookup : FLookups) {
            const TItemList& items = FEntries[lookup.Dimension].Dimension->Items();
            if (!items.HasSharedNames()) items.NameHash().PrefetchEntry(lookup.Hash);
        }
        for (const TLookup& lookup : FLookups) {
            TDimensionEntry& dimension = FEntries[lookup.Dimension];
            if (!dimension.Last || dimension.LastName != lookup.Name) {
                TItem* item = dimension.Dimension->Items().FindItem(lookup.Name);
                if (!item) continue;
                dimension.Last = item;
                dimension.LastName = lookup.Name;
            }
            FResolved[lookup.Index] = dimension.Last;
        }
        MakeReady();
    }

    const TRecordLines& Lines() const { return FLines; }
    // The kind of an entry of three parts.
    TEntryKind Kind(size_t entry) const { return FKinds[entry]; }
    // The number a VALUE entry gives, nullptr when its value is no number.
    const double* Number(size_t entry) const { return FNumbered[entry] ? &FNumbers[entry] : nullptr; }
    // The item an ITEM entry names with its level, when it was found as the block was made.
    TItem* Found(size_t entry, int32_t& level) const {
        TItem* item = FResolved[entry];
        if (item) level = FEntries[FDimensionOf[entry]].Level;
        return item;
    }
    // Whether every entry of the line was found as the block was made: its items (with their
    // levels) and Doubles are then all it needs, and the writing thread reads them alone, close
    // together, rather than the entries the thread that made the block left all over its memory.
    bool Ready(size_t line) const { return FReady[line] != 0; }
    std::span<const TFoundItem> ReadyItems(size_t line) const {
        const size_t begin = line == 0 ? 0 : FReadyItemEnds[line - 1];
        return std::span<const TFoundItem>(FReadyItems).subspan(begin, FReadyItemEnds[line] - begin);
    }
    std::span<const TStorageDouble> ReadyDoubles(size_t line) const {
        const size_t begin = line == 0 ? 0 : FReadyDoubleEnds[line - 1];
        return std::span<const TStorageDouble>(FReadyDoubles).subspan(begin, FReadyDoubleEnds[line] - begin);
    }

    // The item and its level (-1: its dimension is not the table's) of an ITEM entry; false with
    // the error written. Runs as the block is written, one block after the other: the general way
    // may make items.
    bool Find(TDataCommand& command, size_t index, std::span<const TStringView> entry, bool create, TItem*& item,
              int32_t& level) {
        item = Found(index, level);
        if (item) return true;
        if (!FDimensions.ParseItem(command.Output(), command.User().get(),
                                   TStringArray{TString(entry[1]), TString(entry[2])}, FAdjust, create, item))
            return false;
        level = FLevels.FindDimension(*item->Dimension());
        return true;
    }

private:
    static constexpr size_t kUnknown = SIZE_MAX;

    // A dimension as a line names it. The name of the item last found in it points into a line.
    struct TDimensionEntry {
        TString Name;
        TDimension* Dimension = nullptr;
        int32_t Level = -1;
        TStringView LastName;
        TItem* Last = nullptr;
    };
    // One item entry of the block to look up: the entry, its dimension's entry.
    struct TLookup {
        size_t Index;
        size_t Dimension;
        TStringView Name;
        uint64_t Hash;
    };

    // Only what CheckCleanName changes needs the copy ParseItem makes.
    static bool NeedsCleaning(TStringView name) {
        for (char16_t c : name)
            if (c == u'[' || c == u']' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'=') return true;
        return false;
    }
    // The entry of the dimension of that name; kUnknown when there is none.
    size_t FindDimension(TStringView name) {
        for (size_t index = 0; index < FEntries.size(); ++index)
            if (FEntries[index].Name == name) return index;
        auto* dimension = static_cast<TDimension*>(FDimensions.FindNameHashIdentifier(name));
        if (!dimension) return kUnknown;
        FEntries.push_back({TString(name), dimension, FLevels.FindDimension(*dimension), TStringView(), nullptr});
        return FEntries.size() - 1;
    }

    // The lines whose entries all are items of the table found, or numbers for its Doubles. Their
    // items' numbers make the records' keys: they are read here too, each without waiting for the
    // one before.
    void MakeReady() {
        const TStorage& storage = FLevels.Storage();
        FReady.assign(FLines.Lines(), 0);
        FReadyItems.clear();
        FReadyItemEnds.clear();
        FReadyDoubles.clear();
        FReadyDoubleEnds.clear();
        for (size_t line = 0; line < FLines.Lines(); ++line) {
            const size_t items = FReadyItems.size();
            const size_t doubles = FReadyDoubles.size();
            bool ready = FLines.Count(line) > 0;
            for (size_t index = FLines.First(line); ready && index < FLines.First(line + 1); ++index) {
                if (FKinds[index] == TEntryKind::ekItem) {
                    int32_t level = -1;
                    TItem* item = Found(index, level);
                    ready = item && level >= 0;
                    if (ready) FReadyItems.push_back({item, level, item->Number()});
                } else if (FKinds[index] == TEntryKind::ekValue && FNumbered[index]) {
                    const int32_t field = FindDouble(storage, FLines.Entry(index)[1]);
                    ready = field >= 0;
                    if (ready) FReadyDoubles.push_back({field, FNumbers[index]});
                } else {
                    ready = false;
                }
            }
            if (!ready) {
                FReadyItems.resize(items);
                FReadyDoubles.resize(doubles);
            }
            FReady[line] = ready;
            FReadyItemEnds.push_back(static_cast<uint32_t>(FReadyItems.size()));
            FReadyDoubleEnds.push_back(static_cast<uint32_t>(FReadyDoubles.size()));
        }
    }
    // The Double of that name, as VALUE finds it; each name as written is looked up once a block.
    int32_t FindDouble(const TStorage& storage, TStringView name) {
        for (const auto& [known, index] : FDoubleNames)
            if (known == name) return index;
        FDoubleNames.emplace_back(name, storage.FindDouble(name));
        return FDoubleNames.back().second;
    }

    TDimensionList& FDimensions;
    const TLevelDimensions& FLevels;
    const bool FAdjust;
    TRecordLines FLines;
    std::vector<TDimensionEntry> FEntries;
    // Per entry: its kind, the item found and its dimension's entry, the number read.
    std::vector<TEntryKind> FKinds;
    std::vector<TItem*> FResolved;
    std::vector<size_t> FDimensionOf;
    std::vector<double> FNumbers;
    std::vector<uint8_t> FNumbered;
    std::vector<TLookup> FLookups;
    std::vector<std::pair<TStringView, int32_t>> FDoubleNames;
    std::vector<uint8_t> FReady;
    std::vector<TFoundItem> FReadyItems;
    std::vector<uint32_t> FReadyItemEnds;
    std::vector<TStorageDouble> FReadyDoubles;
    std::vector<uint32_t> FReadyDoubleEnds;
};

// The keys of the lines a few ahead of the one written, as far as the blocks tell them, so that
// the storage fetches their places while the lines before are written. Only a hint: a line whose
// items are made or refused as it is written simply has no key here. The items themselves are not
// fetched: the writing reads their numbers from the block, and an item only for a user whose
// permissions restrict its dimension.
class TKeyPredictor {
public:
    explicit TKeyPredictor(const TTableStorage& storage) : FStorage(storage) {}

    // Starts over at the first line of a window, from the key as written so far.
    void Start(const std::vector<int32_t>& key) { FKey = key; }
    void Line(const TRecordBlock& block, size_t line) {
        if (!block.Ready(line)) return;
        for (const TRecordBlock::TFoundItem& found : block.ReadyItems(line))
            FKey[static_cast<size_t>(found.Level)] = found.Number;
        if (std::find(FKey.begin(), FKey.end(), -1) == FKey.end()) FStorage.Prefetch(FKey);
    }

private:
    const TTableStorage& FStorage;
    std::vector<int32_t> FKey;
};

}  // namespace

void TTableRecords::SetRecord(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"5E0B5C2A-3F41-4C8B-9E0A-6B2D8C1F7A10", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TLevelDimensions levels(storage, dimensions);
        TRecordSlots slots(levels);
        TRecordValues values(storage, false);
        const auto own = [&](const TRecordParameter& parameter) {
            if (parameter.Option != O::roItem) return ApplyValues(command, parameter, values);
            TItemArray items;
            if (!dimensions.ParseItems(command.Output(), command.User().get(), parameter.Text, options.Adjust,
                                       options.CreateItems, items))
                return false;
            for (TItem* item : items)
                if (!slots.Place(command, *item)) return false;
            return true;
        };
        // SUBTABLE: its items are placed as ITEM places them.
        const auto place = [&](const TSubtable& subtable) {
            TItemArray items;
            TRecordRequest::SubtableItems(subtable, items);
            for (TItem* item : items)
                if (!slots.Place(command, *item)) return false;
            return true;
        };
        if (!request.Apply(&FTable, nullptr, {}, command.Output(), own, place) ||
            !request.CheckDateOffset(command.Output()))
            return;
        const int32_t dateOffset = options.DateOffset;
        if (const int32_t missing = slots.Compose(); missing >= 0) {
            FailValue(command.Output(), u"Dimension is missing.", u"Dimension", levels.Dimension(missing)->Name());
            return;
        }
        if (!slots.CheckPermissions(command)) return;
        if (!storage.CheckDestinationLinks(command.Output(), values.Doubles())) return;
        if (dateOffset != 0) {
            for (TItem*& item : slots.Items())
                if (item->Dimension()->IsDateMain())
                    item = OffsetItem(*item, dateOffset, FTable.Database().OffsetMonth());
        }
        std::vector<int32_t> key;
        slots.Key(key);
        if (options.Add &&
            !TTableStorageChanges(storage).CheckAdd(storage.GetRecord(key), values.Doubles(), command.Output()))
            return;
        // The table's visual computes on the values, and must leave its Doubles finite too.
        if (!storage.CheckVisual(key, values.Doubles(), values.Strings(), options.Add, command.Output())) return;
        bool isNew = false;
        const TRecordRef record = storage.SetTableRecord(key, values.Doubles(), values.Strings(), options.Add, isNew);

        command.WriteFields(storage.DimensionsCount() + storage.DoublesCount() + storage.StringsCount());
        for (int32_t level = 0; level < storage.DimensionsCount(); ++level)
            command.WriteField(levels.Dimension(level)->Name(), TFieldKind::fkString);
        for (const TField& field : storage.Doubles()) command.WriteField(field.Name, TFieldKind::fkDouble);
        for (const TField& field : storage.Strings()) command.WriteField(field.Name, TFieldKind::fkString);
        command.InitRecords();
        for (const TItem* item : slots.Items()) command.WriteString(item->Name());
        for (int32_t field = 0; field < storage.DoublesCount(); ++field)
            command.WriteDouble(storage.DoubleValue(record, field));
        for (int32_t field = 0; field < storage.StringsCount(); ++field)
            command.WriteString(storage.StringValue(record, field));
        command.WriteRecords(1);
        command.Statistic().Value(u"Records", int32_t{1});
        command.Statistic().Value(u"New", isNew);
        command.Output().Ok();
    });
}

void TTableRecords::SetRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"9C3A7E21-64D8-4F0B-A5E3-2D7B1C9F8E44", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TLevelDimensions levels(storage, dimensions);
        // SUBTABLE, its first line: the items of its filters replace their slots' items in every
        // record, after the record's own.
        std::vector<TRecordBlock::TFoundItem> fixed;
        for (const TRecordParameter& parameter : request.Parameters) {
            if (parameter.Option != O::roSubtable) continue;
            const TSubtable* subtable = nullptr;
            if (!TRecordRequest::FindSubtable(command.Output(), &FTable, parameter.Text, subtable)) return;
            TItemArray items;
            if (subtable) TRecordRequest::SubtableItems(*subtable, items);
            for (TItem* item : items) fixed.push_back({item, levels.FindDimension(*item->Dimension()), item->Number()});
            break;
        }
        TRecordSlots slots(levels);
        TRecordValues values(storage, false);
        TRecordCache cache(storage.DimensionsCount());
        TKeyPredictor predictor(storage);
        TWriteStop stop(FTable.Database());
        TTableStorageChanges changes(storage);
        int64_t created = 0;
        // The item lookups and the permission check are shared with other commands and name no
        // line: the failing line's number follows their error.
        const auto lineFailed = [&](int32_t record) {
            command.Output().Value(u"Record", record);
            return false;
        };
        // The line's record, once its items and values are placed.
        const auto write = [&](std::span<const TStorageDouble> doubles, std::span<const TStorageString> strings,
                               int32_t record) {
            for (const TRecordBlock::TFoundItem& item : fixed)
                if (!slots.Replace(command, *item.Item, item.Level)) return lineFailed(record);
            if (slots.Missing() >= 0) return FailRecord(command, u"Dimension is missing.", record);
            if (!slots.CheckPermissions(command)) return lineFailed(record);
            // A Double a link feeds is the link's to write.
            if (!storage.CheckDestinationLinks(command.Output(), doubles)) return false;
            if (options.Add && !changes.CheckAdd(storage.GetRecord(slots.Numbers()), doubles, command.Output()))
                return lineFailed(record);
            if (!storage.CheckVisual(slots.Numbers(), doubles, strings, options.Add, command.Output()))
                return lineFailed(record);
            bool isNew = false;
            storage.SetTableRecordCache(slots.Numbers(), doubles, strings, cache, options.Add, isNew);
            if (isNew) ++created;
            if (!stop.Poll()) return true;
            TWriteStop::Answer(command.Output());
            return false;
        };
        const std::span<const TStringView> texts = request.Records;
        // The lines go in windows of blocks, a window's blocks made on several threads while the
        // calling thread writes them one line after the other. Making reads the model only; writing
        // changes nothing a making reads, unless its lines may make items (or its records reach
        // other tables through links): then a window is made whole before it is written. A window
        // bounds the memory the made blocks take.
        // Making a line takes a thread several times as long as writing it, as its item lookups
        // wait for memory: the blocks are small, so that the writing thread waits for the first
        // alone, and the pool's threads stay ahead of it from there on.
        constexpr size_t kBlockLines = 64;
        constexpr size_t kWindowBlocks = 256;
        constexpr size_t kAhead = 8;
        const bool overlap =
            !options.CreateItems && storage.SourceLinksCount() == 0 && storage.DestinationLinksCount() == 0;
        std::vector<TRecordBlock> blocks;
        blocks.reserve(kWindowBlocks);
        // Writes the lines of a made block; false with the error of the failing line written.
        const auto writeBlock = [&](size_t firstLine, TRecordBlock& block) {
            const TRecordLines& lines = block.Lines();
            // The key of the line kAhead lines on is fetched as each line is written.
            predictor.Start(slots.Numbers());
            for (size_t line = 0; line < kAhead && line < lines.Lines(); ++line) predictor.Line(block, line);
            for (size_t line = 0; line < lines.Lines(); ++line) {
                if (line + kAhead < lines.Lines()) predictor.Line(block, line + kAhead);
                const auto record = static_cast<int32_t>(firstLine + line + 1);
                if (block.Ready(line)) {
                    for (const TRecordBlock::TFoundItem& found : block.ReadyItems(line))
                        slots.Replace(*found.Item, found.Number, found.Level);
                    if (!write(block.ReadyDoubles(line), {}, record)) return false;
                    continue;
                }
                if (lines.Count(line) == 0) continue;
                values.Clear();
                const size_t first = lines.First(line);
                for (size_t index = first; index < first + lines.Count(line); ++index) {
                    const std::span<const TStringView> entry = lines.Entry(index);
                    if (entry.size() != 3) return FailRecord(command, u"Invalid record.", record);
                    switch (block.Kind(index)) {
                        case TEntryKind::ekItem: {
                            TItem* item = nullptr;
                            int32_t level = -1;
                            if (!block.Find(command, index, entry, options.CreateItems, item, level) ||
                                !slots.Replace(command, *item, level))
                                return lineFailed(record);
                            break;
                        }
                        case TEntryKind::ekValue:
                            if (!values.AddValue(command.Output(), entry[1], entry[2], record, block.Number(index)))
                                return false;
                            break;
                        case TEntryKind::ekOther:
                            command.Output().Error(u"Invalid kind.");
                            command.Output().Value(u"Kind", entry[0]);
                            return lineFailed(record);
                    }
                }
                if (!write(values.Doubles(), values.Strings(), record)) return false;
            }
            return true;
        };
        for (size_t window = 0; window < texts.size(); window += kBlockLines * kWindowBlocks) {
            const size_t windowLines = std::min(kBlockLines * kWindowBlocks, texts.size() - window);
            const size_t count = (windowLines + kBlockLines - 1) / kBlockLines;
            while (blocks.size() < count) blocks.emplace_back(dimensions, levels, options.Adjust);
            const auto make = [&](size_t block) {
                const size_t first = block * kBlockLines;
                blocks[block].Make(texts.subspan(window + first, std::min(kBlockLines, windowLines - first)));
            };
            const auto use = [&](size_t block) { return writeBlock(window + block * kBlockLines, blocks[block]); };
            if (overlap) {
                if (!ForEachPartInOrder(count, make, use)) return;
                continue;
            }
            if (count > 1)
                ForEachPart(count, make);
            else
                make(0);
            for (size_t block = 0; block < count; ++block)
                if (!use(block)) return;
        }
        command.Statistic().Value(u"Records", static_cast<int32_t>(texts.size()));
        command.Statistic().Value(u"New", created);
        command.Output().Ok();
    });
}

void TTableRecords::CreateRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"2B8F4D6E-1A3C-4E7F-B905-C4D2E6A8F013", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        TRecordValues values(storage, true);
        if (!ReadSelection(FTable, request, kChangeFlags, selection, command.Output(),
                           [&](const TRecordParameter& parameter) { return ApplyValues(command, parameter, values); }))
            return;
        TTableChangeVisual visual(storage);
        if (!ParseChangeVisual(FTable, command, visual)) return;
        // The distribution and target only weigh the written values: they do not write a field.
        if (!storage.CheckDestinationLinks(command.Output(), {values.Doubles(), values.Factors()})) return;
        const TCreateRecordsOptions create{options.Add, options.Check,
                                           CommandHost().ServerFacts().DataServiceMaxCreateRecords};
        int64_t records = 0;
        int64_t created = 0;
        TWriteStop stop(FTable.Database());
        if (!TTableStorageChanges(storage, &stop, &visual)
                 .CreateRecords(selection, values, create, command.Output(), records, created))
            return;
        command.Statistic().Value(u"Records", records);
        if (!options.Check) command.Statistic().Value(u"NewRecords", created);
        command.Output().Ok();
    });
}

void TTableRecords::ChangeRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"7D1E9B3F-5C2A-4A86-8F14-E3B6A0C5D927", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(storage, dimensions, command);
        TRecordValues values(storage, true);
        TChangeArray changes;
        const auto own = [&](const TRecordParameter& parameter) {
            if (parameter.Option != O::roChange) return ApplyValues(command, parameter, values);
            TChangeArray parsed;
            if (!dimensions.ParseChanges(command.Output(), parameter.Text, parsed)) return false;
            for (TChange& change : parsed) {
                change.Index = selection.Levels().FindDimension(*change.Dimension);
                if (change.Index < 0)
                    return FailValue(command.Output(), u"Dimension not in table.", u"Dimension",
                                     change.Dimension->Name());
                changes.push_back(change);
            }
            return true;
        };
        if (!request.Apply(&FTable, &selection, kChangeFlags, command.Output(), own) ||
            !request.CheckDateOffset(command.Output()))
            return;
        const int32_t dateOffset = options.DateOffset;
        selection.Close(false);
        if (!storage.CheckDestinationLinks(command.Output(), {values.Doubles(), values.Factors()})) return;

        // The date moves only on a table with a main date dimension.
        const int32_t dateLevel = dateOffset != 0 ? storage.FindDateDimension(false) : -1;
        if (changes.empty() && dateLevel < 0) {
            command.Statistic().Value(u"Records", int32_t{0});
            command.Output().Ok();
            return;
        }
        // A dimension with exactly one change of an old item takes that item alone, whatever the
        // filters said of it.
        const int32_t levelsCount = storage.DimensionsCount();
        std::vector<std::optional<int32_t>> narrowed(static_cast<size_t>(levelsCount));
        std::vector<int32_t> oldChanges(static_cast<size_t>(levelsCount), 0);
        for (const TChange& change : changes) {
            if (!change.Old) continue;
            ++oldChanges[static_cast<size_t>(change.Index)];
            narrowed[static_cast<size_t>(change.Index)] = change.Old->Number();
        }
        for (size_t level = 0; level < narrowed.size(); ++level)
            if (oldChanges[level] != 1) narrowed[level].reset();
        // The old item replaces the request's own filters of its level, not the subtable: one the
        // subtable leaves out takes no record.
        std::vector<bool> outside(static_cast<size_t>(levelsCount), false);
        for (const TChange& change : changes)
            if (change.Old && narrowed[static_cast<size_t>(change.Index)])
                outside[static_cast<size_t>(change.Index)] = !selection.ItemsFilter().SubtableAdmits(*change.Old);
        for (const TChange& change : changes) {
            if (change.Old && !change.Old->Dimension()->Items().CheckPermission(command, *change.Old)) return;
            if (!change.New->Dimension()->Items().CheckPermission(command, *change.New)) return;
        }

        selection.Load(false);
        const auto admits = [&](int32_t level, int32_t item) {
            const std::optional<int32_t>& only = narrowed[static_cast<size_t>(level)];
            return only ? item == *only && !outside[static_cast<size_t>(level)] : selection.Admits(level, item);
        };
        const auto test = [&](const int32_t* items, uint32_t record) { return selection.CheckFields(items, record); };
        const TStorageSumArray noSums;
        // The values each record takes are checked before the first is taken out.
        if (selection.Plan().Valid() && TTableStorageChanges::MayLeaveFinite(values, noSums, false)) {
            TTableStorageChanges check(storage);
            bool finite = true;
            storage.Walk([&](int32_t level, int32_t item) { return finite && admits(level, item); },
                         [&](const int32_t* items, uint32_t record) {
                             if (finite && test(items, record))
                                 finite = check.CheckChange(record, values, noSums, false, command.Output());
                         });
            if (!finite) return;
        }
        TStorageRecordArray taken;
        if (selection.Plan().Valid()) storage.SaveAndDeleteRecords(admits, test, &taken);

        // Written back in key order through one record cache. Once a write fails, the records
        // still to come go back as they were taken, so that none is lost, and the error is answered.
        const TItemList* dateItems = dateLevel >= 0 ? &selection.Levels().Dimension(dateLevel)->Items() : nullptr;
        const int32_t offsetMonth = FTable.Database().OffsetMonth();
        TRecordCache cache(levelsCount);
        TStorageValue value;
        TStorageDoubleArray doubles;
        TStorageStringArray strings;
        std::optional<TString> failure;
        for (TStorageRecord& record : taken) {
            value.Doubles = std::move(record.Doubles);
            value.Strings = std::move(record.Strings);
            if (!failure) {
                TTableStorageChanges::ChangeValues(values, noSums, false, value);
                for (const TChange& change : changes) {
                    int32_t& item = record.Items[static_cast<size_t>(change.Index)];
                    if (!change.Old || change.Old->Number() == item) item = change.New->Number();
                }
                if (dateItems) {
                    int32_t& item = record.Items[static_cast<size_t>(dateLevel)];
                    if (TItem* date = dateItems->FindItem(item))
                        item = OffsetItem(*date, dateOffset, offsetMonth)->Number();
                }
            }
            doubles.resize(value.Doubles.size());
            for (size_t field = 0; field < doubles.size(); ++field)
                doubles[field] = {static_cast<int32_t>(field), value.Doubles[field]};
            strings.resize(value.Strings.size());
            for (size_t field = 0; field < strings.size(); ++field)
                strings[field] = {static_cast<int32_t>(field), std::move(value.Strings[field])};
            try {
                bool isNew = false;
                if (storage.SetTableRecordCache(record.Items, doubles, strings, cache, options.Add, isNew) ==
                        kNoRecord &&
                    !failure)
                    failure = u"Record not written.";
            } catch (const std::exception& e) {
                if (!failure) failure = Utf8ToStr(e.what());
            } catch (...) {
                if (!failure) failure = u"Unknown exception.";
            }
            record = TStorageRecord();
        }
        if (failure) {
            command.UnexpectedError(*failure, u"7D1E9B3F-5C2A-4A86-8F14-E3B6A0C5D927");
            return;
        }
        command.Statistic().Value(u"Records", static_cast<int64_t>(taken.size()));
        command.Output().Ok();
    });
}

void TTableRecords::DeleteRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"C6F2A8D4-9E1B-4B37-8A5C-1F0D3E7B2A96", [&] {
        TRecordSelection selection(FTable.Storage(), FTable.Database().Dimensions(), command);
        // The filters, the field filter and SUBTABLE: Delete Records has no lines of its own.
        if (!ReadSelection(FTable, request, kChangeFlags, selection, command.Output(),
                           [](const TRecordParameter&) { return true; }))
            return;
        AnswerRecords(command, TTableStorageChanges(FTable.Storage()).DeleteRecords(selection));
    });
}

void TTableRecords::RefreshRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"A4E7C1B9-2D6F-4853-9B0E-7C3F5A1D8E62", [&] {
        TRecordSelection selection(FTable.Storage(), FTable.Database().Dimensions(), command);
        if (!ReadSelection(FTable, request, kChangeFlags, selection, command.Output(),
                           [](const TRecordParameter&) { return true; }))
            return;
        TWriteStop stop(FTable.Database());
        const int64_t records = TTableStorageChanges(FTable.Storage(), &stop).RefreshRecords(selection);
        if (stop.Stopped()) return TWriteStop::Answer(command.Output());
        AnswerRecords(command, records);
    });
}

// ---- Spreading and updating ---------------------------------------------------------------------

namespace {

// The write of Spread and Set Tree Records once every check holds: with create every record of the
// filters' item product, found or made, else the existing records the filters select; the
// request's calculated fields (visual, nullptr for none) compute each.
void WriteSpread(TDataCommand& command, TTable& table, TRecordSelection& selection, const TRecordValues& values,
                 TTableChangeVisual* visual, bool add, bool create) {
    TWriteStop stop(table.Database());
    TTableStorageChanges changes(table.Storage(), &stop, visual);
    if (create) {
        const TCreateRecordsOptions options{add, false, CommandHost().ServerFacts().DataServiceMaxCreateRecords};
        int64_t records = 0;
        int64_t created = 0;
        if (!changes.CreateRecords(selection, values, options, command.Output(), records, created)) return;
        command.Statistic().Value(u"Records", records);
        command.Statistic().Value(u"NewRecords", created);
    } else {
        const int64_t records = changes.UpdateRecords(selection, values, {}, add, command.Output());
        if (records < 0) return;
        if (stop.Stopped()) return TWriteStop::Answer(command.Output());
        command.Statistic().Value(u"Records", records);
    }
    command.Output().Ok();
}

// Spreading writes every Double it names: the values, the distribution, the factors and the target.
bool CheckFedDoubles(TDataCommand& command, const TTableStorage& storage, const TRecordValues& values) {
    return storage.CheckDestinationLinks(
        command.Output(), {values.Doubles(), values.Distributions(), values.Factors(), values.Targets()});
}

// The first level whose filters select no item; -1 when every level's do. A level the subtable
// narrowed counts as selected even when nothing is left of it: it was named, and its records are
// simply none.
int32_t UnfilteredLevel(const TItemsFilterPlanner& filter) {
    for (int32_t level = 0; level < filter.Count(); ++level) {
        const TItemsFilterPlanner::TFilterArray& filters = filter.Filters(level);
        if (std::none_of(filters.begin(), filters.end(), [](const TItemsFilterPlanner::TFilter& entry) {
                return !entry.Items.empty() || entry.Restricted;
            }))
            return level;
    }
    return -1;
}

// COPY of Update Records: [destination].[source] pairs of fields of the table (Doubles first). A
// destination the request writes already, or one copied onto itself, is refused; the others count
// as written for the value lists that follow.
bool AddCopies(TDataCommand& command, const TStorage& storage, TStringView text, TRecordValues& values,
               TFieldCopyArray& copies) {
    TParseCopyArray pairs;
    if (!ParseCopies(command.Output(), text, pairs)) return false;
    for (const TParseCopy& pair : pairs) {
        TFieldCopy copy;
        if (!storage.FindField(pair.Field1, copy.Kind1, copy.Index1))
            return FailValue(command.Output(), u"Field not in table.", u"Field", pair.Field1);
        if (!storage.FindField(pair.Field2, copy.Kind2, copy.Index2))
            return FailValue(command.Output(), u"Field not in table.", u"Field", pair.Field2);
        const bool written =
            copy.Kind1 == TStorageFieldKind::fkDouble ? values.HasDouble(copy.Index1) : values.HasString(copy.Index1);
        if (written) return FailValue(command.Output(), u"Field already exists.", u"Field", pair.Field1);
        if (copy.Kind1 == copy.Kind2 && copy.Index1 == copy.Index2)
            return FailValue(command.Output(), u"Source/destination are equal.", u"Field", pair.Field1);
        values.AddCopyDestination(copy.Kind1, copy.Index1);
        copies.push_back(copy);
    }
    return true;
}

// The selection of Set Tree Records: per table dimension one item, or tree sums whose items below
// them are the dimension's records. Each joins the items filter as it is placed; items of fixed date
// and time dimensions the table lacks are kept as date parts, to compose the table's date or time
// item where no other gives it.
class TTreeRecordSlots {
public:
    TTreeRecordSlots(TRecordSelection& selection, int32_t dateOffset)
        : FSelection(selection),
          FDateOffset(dateOffset),
          FItems(static_cast<size_t>(selection.ItemsFilter().Count()), nullptr),
          FSums(FItems.size(), false) {}

    // ITEM: entries [dimension].[item] and [dimension].[tree].[sum].
    bool Place(TDataCommand& command, TDimensionList& dimensions, TStringView text) {
        TStringArrayArray entries;
        ParseSplitList(text, entries);
        for (const TStringArray& parts : entries) {
            if (parts.size() == 2) {
                TItem* item = nullptr;
                if (!dimensions.ParseItem(command.Output(), command.User().get(), parts, false, false, item) ||
                    !PlaceItem(command, *item))
                    return false;
            } else if (parts.size() == 3) {
                TTreeSum* sum = nullptr;
                if (!dimensions.ParseTreeSum(command.Output(), parts, sum) || !PlaceSum(command, *sum)) return false;
            } else {
                command.Output().Error(u"Invalid item.");
                return false;
            }
        }
        return true;
    }

    // SUBTABLE: every item of the subtable's filters placed as an ITEM item.
    bool Place(TDataCommand& command, const TSubtable& subtable) {
        TItemArray items;
        TRecordRequest::SubtableItems(subtable, items);
        for (TItem* item : items)
            if (!PlaceItem(command, *item)) return false;
        return true;
    }

    // Every level left without item and tree sum takes the item the date parts compose for it.
    bool Compose(TDataCommand& command) {
        for (size_t level = 0; level < FItems.size(); ++level) {
            if (FItems[level] || FSums[level]) continue;
            const TDimension& dimension = *FSelection.Levels().Dimension(static_cast<int32_t>(level));
            TItem* item = ComposeDateTimeItem(FDateParts, dimension);
            if (!item) return FailValue(command.Output(), u"Dimension is missing.", u"Dimension", dimension.Name());
            if (!PlaceItem(command, *item)) return false;
        }
        return true;
    }

private:
    bool PlaceItem(TDataCommand& command, TItem& item) {
        TDimension& dimension = *item.Dimension();
        const int32_t level = FSelection.Levels().FindDimension(dimension);
        if (level < 0) {
            if (!IsDateOrTime(dimension))
                return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", dimension.Name());
            AddDatePartItem(FDateParts, &item);
            return true;
        }
        if (!dimension.Items().CheckPermission(command, item)) return false;
        TItem*& slot = FItems[static_cast<size_t>(level)];
        if (FSums[static_cast<size_t>(level)] || (slot && slot != &item))
            return FailValue(command.Output(), u"Dimension already exists.", u"Dimension", dimension.Name());
        if (slot) return true;
        slot = &item;
        return FSelection.ItemsFilter().AddItem(item, FDateOffset, false);
    }

    // The sum's items are those the user may see when the filter is loaded; a sum of a date or time
    // dimension the table lacks selects nothing of it.
    bool PlaceSum(TDataCommand& command, TTreeSum& sum) {
        TDimension& dimension = sum.Tree().Dimension();
        const int32_t level = FSelection.Levels().FindDimension(dimension);
        if (level < 0) {
            if (IsDateOrTime(dimension)) return true;
            return FailValue(command.Output(), u"Dimension not in table.", u"Dimension", dimension.Name());
        }
        if (FItems[static_cast<size_t>(level)])
            return FailValue(command.Output(), u"Dimension already exists.", u"Dimension", dimension.Name());
        FSums[static_cast<size_t>(level)] = true;
        return FSelection.ItemsFilter().AddTree(TTreeObjectArray{{&sum, nullptr}}, 0, true, false, false);
    }

    TRecordSelection& FSelection;
    const int32_t FDateOffset;
    TItemArray FItems;
    std::vector<bool> FSums;
    TItemArray FDateParts;
};

}  // namespace

void TTableRecords::SpreadRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"0F5B9D27-E3A1-4C68-B4D0-8A2E6C9F1B53", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        TRecordValues values(storage, true);
        // The filters name the records before the shift: each date item they add moves by the offset.
        if (!ReadSelection(FTable, request, {options.DateOffset, true, false}, selection, command.Output(),
                           [&](const TRecordParameter& parameter) { return ApplyValues(command, parameter, values); }))
            return;
        TTableChangeVisual visual(storage);
        if (!ParseChangeVisual(FTable, command, visual)) return;
        if (options.NeedAllDimensions) {
            // A level the subtable names has its filter.
            selection.ItemsFilter().ApplySubtable();
            const int32_t level = UnfilteredLevel(selection.ItemsFilter());
            if (level >= 0) {
                FailValue(command.Output(), u"Dimension is missing.", u"Dimension",
                          selection.Levels().Dimension(level)->Name());
                return;
            }
        }
        if (!CheckFedDoubles(command, storage, values)) return;
        WriteSpread(command, FTable, selection, values, &visual, options.Add, options.Create);
    });
}

void TTableRecords::UpdateRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"C92E4A61-7B3F-4D85-A1E6-5F0C8B2D7E94", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        TRecordValues values(storage, true);
        TFieldCopyArray copies;
        const auto own = [&](const TRecordParameter& parameter) {
            return parameter.Option == O::roCopy ? AddCopies(command, storage, parameter.Text, values, copies)
                                                 : ApplyValues(command, parameter, values);
        };
        if (!ReadSelection(FTable, request, kChangeFlags, selection, command.Output(), own)) return;
        TTableChangeVisual visual(storage);
        if (!ParseChangeVisual(FTable, command, visual)) return;
        // Every Double the request writes, the copies' too, in the order the refusal names them.
        TStorageDoubleArray copied;
        for (const TFieldCopy& copy : copies)
            if (copy.Kind1 == TStorageFieldKind::fkDouble) copied.push_back({copy.Index1, 0});
        if (!storage.CheckDestinationLinks(command.Output(), {values.Distributions(), copied, values.Doubles(),
                                                              values.Factors(), values.Targets()}))
            return;
        TWriteStop stop(FTable.Database());
        const int64_t records = TTableStorageChanges(storage, &stop, &visual)
                                    .UpdateRecords(selection, values, copies, options.Add, command.Output());
        if (records < 0) return;
        if (stop.Stopped()) return TWriteStop::Answer(command.Output());
        AnswerRecords(command, records);
    });
}

void TTableRecords::SetTreeRecords(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"5A3D7F18-B6C2-4E09-9D4B-C1E8F2A6D375", [&] {
        const TRecordSwitches& options = request.Switches;
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(storage, dimensions, command);
        TRecordValues values(storage, true);
        TTreeRecordSlots slots(selection, options.DateOffset);
        const auto own = [&](const TRecordParameter& parameter) {
            return parameter.Option == O::roItem ? slots.Place(command, dimensions, parameter.Text)
                                                 : ApplyValues(command, parameter, values);
        };
        const auto place = [&](const TSubtable& subtable) { return slots.Place(command, subtable); };
        if (!request.Apply(&FTable, nullptr, {}, command.Output(), own, place)) return;
        if (!slots.Compose(command)) return;
        if (!CheckFedDoubles(command, storage, values)) return;
        WriteSpread(command, FTable, selection, values, nullptr, options.Add, options.Create);
    });
}

}  // namespace molvex

#include "model/tables/TableRecords.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/tables/RecordLine.h"
#include "model/tables/RecordSelection.h"
#include "model/tables/RecordValues.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableStorageChanges.h"
#include "model/tables/UtilDatePart.h"
#include "storage/RecordCache.h"

namespace molvex {

namespace {

using O = TRecordOption;

bool FailRecord(TDataCommand& command, TStringView message, int32_t record) {
    command.Output().Error(message);
    command.Output().Value(u"Record", record);
    return false;
}

// The tables' subtables come later: every name a request gives is unknown.
bool FindSubtable(TDataCommand& command, TStringView name) {
    return FailValue(command, u"Not found.", u"Subtable", name);
}

// The filters of the record changes keep tree items of factor 0 and note no filter dates.
constexpr TRecordItemFlags kChangeFlags{0, true, false};

bool IsDateOrTime(const TDimension& dimension) { return dimension.IsDate() || dimension.IsTime(); }

// The item slots of one record: one per table dimension, in level order.
class TRecordSlots {
public:
    explicit TRecordSlots(const TStorageDimensions& levels)
        : FLevels(levels),
          FItems(static_cast<size_t>(levels.Storage().DimensionsCount()), nullptr),
          FChecked(FItems.size(), nullptr) {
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
            return FailValue(command, u"Dimension not in table.", u"Dimension", item.Dimension()->Name());
        }
        TItem*& slot = FItems[static_cast<size_t>(level)];
        if (slot && slot != &item)
            return FailValue(command, u"Dimension already exists.", u"Dimension", item.Dimension()->Name());
        slot = &item;
        return true;
    }
    // Set Records' placing: the item replaces its level's (found with FLevels.FindDimension).
    bool Replace(TDataCommand& command, TItem& item, int32_t level) {
        if (level < 0) return FailValue(command, u"Dimension not in table.", u"Dimension", item.Dimension()->Name());
        FItems[static_cast<size_t>(level)] = &item;
        return true;
    }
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
    // change within a request, and a failing check ends it.
    bool CheckPermissions(TDataCommand& command) {
        for (size_t level = 0; level < FItems.size(); ++level) {
            if (FItems[level] == FChecked[level]) continue;
            // The level's dimension is the item's, and is found without reading the item.
            if (!FDimensions[level]->Items().CheckPermission(command, *FItems[level])) return false;
            FChecked[level] = FItems[level];
        }
        return true;
    }
    void Key(std::vector<int32_t>& key) const {
        key.resize(FItems.size());
        for (size_t level = 0; level < FItems.size(); ++level) key[level] = FItems[level]->Number();
    }

private:
    const TStorageDimensions& FLevels;
    TItemArray FItems;
    TItemArray FDateParts;
    std::vector<TDimension*> FDimensions;
    TItemArray FChecked;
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

// The items of Set Records' lines. The lines of a request name the same few dimensions, each
// looked up once by its name as written, with its level. The items of a block of lines are looked
// up before the block is written: the lookups in a large dimension, one after the other, would
// each wait for memory in turn, and so their waits overlap. An item named as on the line before
// (items carry over) is taken again without a lookup, and none needs a copy of its name. Whatever
// is not found then simply goes the way of ParseItem when its line is written, which answers it
// (or makes the item).
class TRecordItems {
public:
    TRecordItems(TDimensionList& dimensions, const TStorageDimensions& levels, bool adjust, bool create)
        : FDimensions(dimensions), FLevels(levels), FAdjust(adjust), FCreate(create) {}

    // Looks up the items of the block's lines, in their order. The texts the lines were split from
    // must stay for the whole request: the name of the item last found in a dimension points into one.
    void Resolve(std::span<const TRecordLine> lines) {
        FLineStarts.clear();
        FResolved.clear();
        FLookups.clear();
        for (const TRecordLine& line : lines) {
            FLineStarts.push_back(FResolved.size());
            for (size_t index = 0; index < line.Count(); ++index) {
                const std::span<const TStringView> entry = line.Entry(index);
                FResolved.push_back(nullptr);
                if (entry.size() != 3 || KindOf(entry[0]) != TEntryKind::ekItem) continue;
                if (FAdjust && NeedsCleaning(entry[2])) continue;
                const size_t dimension = FindDimension(entry[1]);
                if (dimension == kUnknown) continue;
                FLookups.push_back({FResolved.size() - 1, dimension, entry[2], 0});
            }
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
        // The items' numbers make the records' keys: they are read now too, each without waiting
        // for the one before.
        int32_t numbers = 0;
        for (const TItem* item : FResolved)
            if (item) numbers ^= item->Number();
        FNumbers = numbers;
    }

    // The item and its level (-1: its dimension is not the table's) of that entry of the block's
    // line; false with the error written.
    bool Find(TDataCommand& command, size_t line, size_t index, std::span<const TStringView> entry, TItem*& item,
              int32_t& level) {
        item = FResolved[FLineStarts[line] + index];
        if (item) {
            level = FEntries[FindDimension(entry[1])].Level;
            return true;
        }
        // The general way, with its errors and the items it may make.
        if (!FDimensions.ParseItem(command, TStringArray{TString(entry[1]), TString(entry[2])}, FAdjust, FCreate, item))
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
    // One item entry of the block to look up: its place in FResolved, its dimension's entry.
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

    TDimensionList& FDimensions;
    const TStorageDimensions& FLevels;
    const bool FAdjust;
    const bool FCreate;
    std::vector<TDimensionEntry> FEntries;
    // Per line of the block where its entries start in FResolved, and per entry the item found.
    std::vector<size_t> FLineStarts;
    std::vector<TItem*> FResolved;
    std::vector<TLookup> FLookups;
    // Only written, so that the reads of the numbers are made.
    volatile int32_t FNumbers = 0;
};

}  // namespace

void TTableRecords::SetRecord(TDataCommand& command) {
    command.Guarded(u"5E0B5C2A-3F41-4C8B-9E0A-6B2D8C1F7A10", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TStorageDimensions levels(storage, dimensions);
        TRecordSlots slots(levels);
        TRecordValues values(storage, false);
        int32_t dateOffset = 0;
        for (const TRecordParameter& parameter : options.Parameters) {
            switch (parameter.Option) {
                case O::roDateOffset:
                    if (!ParseDateOffset(command, parameter.Text, dateOffset)) return;
                    break;
                case O::roItem: {
                    TItemArray items;
                    if (!dimensions.ParseItems(command, parameter.Text, options.Adjust, options.CreateItems, items))
                        return;
                    for (TItem* item : items)
                        if (!slots.Place(command, *item)) return;
                    break;
                }
                case O::roSubtable:
                    if (!StrTrim(parameter.Text).empty() && !FindSubtable(command, parameter.Text)) return;
                    break;
                case O::roValue:
                    if (!values.AddValues(command, parameter.Text)) return;
                    break;
                default:
                    break;
            }
        }
        if (const int32_t missing = slots.Compose(); missing >= 0) {
            FailValue(command, u"Dimension is missing.", u"Dimension", levels.Dimension(missing)->Name());
            return;
        }
        if (!slots.CheckPermissions(command)) return;
        if (dateOffset != 0) {
            for (TItem*& item : slots.Items())
                if (item->Dimension()->IsDateMain())
                    item = OffsetItem(*item, dateOffset, FTable.Database().OffsetMonth());
        }
        std::vector<int32_t> key;
        slots.Key(key);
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

void TTableRecords::SetRecords(TDataCommand& command) {
    command.Guarded(u"9C3A7E21-64D8-4F0B-A5E3-2D7B1C9F8E44", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        const TStorageDimensions levels(storage, dimensions);
        // The first SUBTABLE line, as the walk has it.
        const auto subtable = std::find_if(options.Parameters.begin(), options.Parameters.end(),
                                           [](const TRecordParameter& p) { return p.Option == O::roSubtable; });
        if (subtable != options.Parameters.end() && !StrTrimView(subtable->Text).empty()) {
            FindSubtable(command, subtable->Text);
            return;
        }
        TRecordSlots slots(levels);
        TRecordValues values(storage, false);
        TRecordItems items(dimensions, levels, options.Adjust, options.CreateItems);
        TRecordCache cache(storage.DimensionsCount());
        std::vector<int32_t> key;
        int64_t created = 0;
        // The lines are split a block ahead of their writing, and their items looked up.
        std::vector<const TString*> texts;
        for (const TRecordParameter& parameter : options.Parameters)
            if (parameter.Option == O::roRecord) texts.push_back(&parameter.Text);
        constexpr size_t kBlock = 32;
        std::array<TRecordLine, kBlock> lines;
        for (size_t index = 0; index < texts.size(); ++index) {
            const size_t inBlock = index % kBlock;
            if (inBlock == 0) {
                const size_t count = std::min(kBlock, texts.size() - index);
                for (size_t later = 0; later < count; ++later) lines[later].Split(*texts[index + later]);
                items.Resolve(std::span<const TRecordLine>(lines.data(), count));
            }
            const TRecordLine& line = lines[inBlock];
            const auto record = static_cast<int32_t>(index + 1);
            if (line.Count() == 0) continue;
            values.Clear();
            for (size_t entryIndex = 0; entryIndex < line.Count(); ++entryIndex) {
                const std::span<const TStringView> entry = line.Entry(entryIndex);
                if (entry.size() != 3) {
                    FailRecord(command, u"Invalid record.", record);
                    return;
                }
                switch (KindOf(entry[0])) {
                    case TEntryKind::ekItem: {
                        TItem* item = nullptr;
                        int32_t level = -1;
                        if (!items.Find(command, inBlock, entryIndex, entry, item, level)) return;
                        if (!slots.Replace(command, *item, level)) return;
                        break;
                    }
                    case TEntryKind::ekValue:
                        if (!values.AddValue(command, entry[1], entry[2], record)) return;
                        break;
                    case TEntryKind::ekOther:
                        command.Output().Error(u"Invalid kind.");
                        command.Output().Value(u"Kind", entry[0]);
                        command.Output().Value(u"Record", record);
                        return;
                }
            }
            if (slots.Missing() >= 0) {
                FailRecord(command, u"Dimension is missing.", record);
                return;
            }
            if (!slots.CheckPermissions(command)) return;
            slots.Key(key);
            bool isNew = false;
            storage.SetTableRecordCache(key, values.Doubles(), values.Strings(), cache, options.Add, isNew);
            if (isNew) ++created;
        }
        command.Statistic().Value(u"Records", static_cast<int32_t>(texts.size()));
        command.Statistic().Value(u"New", created);
        command.Output().Ok();
    });
}

void TTableRecords::CreateRecords(TDataCommand& command) {
    command.Guarded(u"2B8F4D6E-1A3C-4E7F-B905-C4D2E6A8F013", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        TRecordValues values(storage, true);
        for (const TRecordParameter& parameter : options.Parameters) {
            bool done = true;
            switch (parameter.Option) {
                case O::roDistribution:
                    done = values.AddDistributions(command, parameter.Text);
                    break;
                case O::roFactor:
                case O::roPercent:
                    done = values.AddFactors(command, parameter.Text, parameter.Option == O::roPercent);
                    break;
                case O::roFilter:
                case O::roFilterAttribute:
                case O::roFilterRange:
                case O::roFilterTree:
                case O::roSubtable:
                    done = selection.Apply(parameter, kChangeFlags);
                    break;
                case O::roTablecalculation:
                    done = FailValue(command, u"Not found.", u"Tablecalculation", parameter.Text);
                    break;
                case O::roTarget:
                    done = values.AddTargets(command, parameter.Text);
                    break;
                case O::roValue:
                    done = values.AddValues(command, parameter.Text);
                    break;
                default:
                    break;
            }
            if (!done) return;
        }
        selection.Close(false);
        const TCreateRecordsOptions create{options.Add, options.Check,
                                           CommandHost().ServerFacts().DataServiceMaxCreateRecords};
        int64_t records = 0;
        int64_t created = 0;
        if (!TTableStorageChanges(storage).CreateRecords(selection, values, create, command.Output(), records, created))
            return;
        command.Statistic().Value(u"Records", records);
        if (!options.Check) command.Statistic().Value(u"NewRecords", created);
        command.Output().Ok();
    });
}

void TTableRecords::ChangeRecords(TDataCommand& command) {
    command.Guarded(u"7D1E9B3F-5C2A-4A86-8F14-E3B6A0C5D927", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TTableStorage& storage = FTable.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(storage, dimensions, command);
        TRecordValues values(storage, true);
        TChangeArray changes;
        int32_t dateOffset = 0;
        for (const TRecordParameter& parameter : options.Parameters) {
            bool done = true;
            switch (parameter.Option) {
                case O::roChange: {
                    TChangeArray parsed;
                    done = dimensions.ParseChanges(command, parameter.Text, parsed);
                    for (size_t index = 0; done && index < parsed.size(); ++index) {
                        TChange& change = parsed[index];
                        change.Index = selection.Levels().FindDimension(*change.Dimension);
                        if (change.Index < 0)
                            done =
                                FailValue(command, u"Dimension not in table.", u"Dimension", change.Dimension->Name());
                        else
                            changes.push_back(change);
                    }
                    break;
                }
                case O::roDateOffset:
                    done = ParseDateOffset(command, parameter.Text, dateOffset);
                    break;
                case O::roFactor:
                case O::roPercent:
                    done = values.AddFactors(command, parameter.Text, parameter.Option == O::roPercent);
                    break;
                case O::roFilter:
                case O::roFilterAttribute:
                case O::roFilterField:
                case O::roFilterRange:
                case O::roFilterTree:
                case O::roSubtable:
                    done = selection.Apply(parameter, kChangeFlags);
                    break;
                case O::roValue:
                    done = values.AddValues(command, parameter.Text);
                    break;
                default:
                    break;
            }
            if (!done) return;
        }
        selection.Close(false);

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
        for (const TChange& change : changes) {
            if (change.Old && !change.Old->Dimension()->Items().CheckPermission(command, *change.Old)) return;
            if (!change.New->Dimension()->Items().CheckPermission(command, *change.New)) return;
        }

        selection.Load(false);
        TStorageRecordArray taken;
        if (selection.Plan().Valid()) {
            storage.SaveAndDeleteRecords(
                [&](int32_t level, int32_t item) {
                    const std::optional<int32_t>& only = narrowed[static_cast<size_t>(level)];
                    return only ? item == *only : selection.Admits(level, item);
                },
                [&](const int32_t* items, uint32_t record) { return selection.CheckFields(items, record); }, &taken);
        }

        // Written back in key order through one record cache. Once a write fails, the records
        // still to come go back as they were taken, so that none is lost, and the error is answered.
        const TItemList* dateItems = dateLevel >= 0 ? &selection.Levels().Dimension(dateLevel)->Items() : nullptr;
        const int32_t offsetMonth = FTable.Database().OffsetMonth();
        TRecordCache cache(levelsCount);
        TStorageValue value;
        TStorageDoubleArray doubles;
        TStorageStringArray strings;
        std::optional<TString> failure;
        const TStorageSumArray noSums;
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

namespace {

// Delete and Refresh Records: the filters, the field filter and SUBTABLE; false at the first error.
bool ReadSelection(const TRecordSelectionOptions& options, TRecordSelection& selection) {
    for (const TRecordParameter& parameter : options.Parameters) {
        if (parameter.Option == O::roFilterTreeFactor || !TRecordSelection::IsSelection(parameter.Option)) continue;
        if (!selection.Apply(parameter, kChangeFlags)) return false;
    }
    selection.Close(false);
    return true;
}

}  // namespace

void TTableRecords::DeleteRecords(TDataCommand& command) {
    command.Guarded(u"C6F2A8D4-9E1B-4B37-8A5C-1F0D3E7B2A96", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TRecordSelection selection(FTable.Storage(), FTable.Database().Dimensions(), command);
        if (!ReadSelection(options, selection)) return;
        const int64_t records = TTableStorageChanges(FTable.Storage()).DeleteRecords(selection);
        command.Statistic().Value(u"Records", records);
        command.Output().Ok();
    });
}

void TTableRecords::RefreshRecords(TDataCommand& command) {
    command.Guarded(u"A4E7C1B9-2D6F-4853-9B0E-7C3F5A1D8E62", [&] {
        const TRecordSelectionOptions options = TRecordSelectionOptions::Read(command);
        TRecordSelection selection(FTable.Storage(), FTable.Database().Dimensions(), command);
        if (!ReadSelection(options, selection)) return;
        const int64_t records = TTableStorageChanges(FTable.Storage()).RefreshRecords(selection);
        command.Statistic().Value(u"Records", records);
        command.Output().Ok();
    });
}

}  // namespace molvex

#include "model/tables/query/RecordLookup.h"

#include <algorithm>
#include <map>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/WriteStop.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/RecordSelection.h"
#include "storage/StorageItemsFilter.h"

namespace molvex {

namespace {

// A field of the table filled from a field of the lookup table.
struct TLookupField {
    TStorageFieldKind Kind = TStorageFieldKind::fkDouble;
    int32_t StorageIndex = 0;
    int32_t LookupIndex = 0;
    double Factor = 1;
    TValueCalc ValueCalc = TValueCalc::vcSum;
};

// How a record names its item of a lookup dimension.
enum class TLookupKind : uint8_t { rkDimension, rkDimensionAttribute, rkDimensionString };

// A key part of the lookup: the level (or String field) of the table and the lookup dimension.
struct TLookupDimension {
    TLookupKind Kind = TLookupKind::rkDimension;
    int32_t StorageIndex = 0;
    const TDimension* LookupDimension = nullptr;
};

// A new key part: a table dimension taken twice, or a lookup dimension that an attribute or String
// part names again, is "Dimension already exists.".
bool AddKey(TDataCommand& command, std::vector<TLookupDimension>& keys, const TLookupDimension& key, TStringView name) {
    for (const TLookupDimension& other : keys) {
        const bool taken = key.Kind == TLookupKind::rkDimension
                               ? other.Kind == TLookupKind::rkDimension && other.StorageIndex == key.StorageIndex
                               : other.LookupDimension == key.LookupDimension;
        if (taken) return FailValue(command.Output(), u"Dimension already exists.", u"Dimension", name);
    }
    keys.push_back(key);
    return true;
}

// One field pair's aggregate over the lookup records.
struct TLookupResult {
    double Number = 0;
    int64_t Count = 0;
    TString Text;
    bool More = false;
};

// The entries [field].[lookup field] or [field].[lookup field].[factor] of one value kind.
bool AddFields(TDataCommand& command, TStringView text, TValueCalc kind, const TStorage& storage,
               const TStorage& lookup, std::vector<TLookupField>& fields) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.size() < 2 || parts.size() > 3) {
            command.Output().Error(u"Invalid field.");
            return false;
        }
        const TString name = StrTrim(parts[0]);
        const TString lookupName = StrTrim(parts[1]);
        if (name.empty() || lookupName.empty()) {
            command.Output().Error(u"Empty field.");
            return false;
        }
        TLookupField field;
        field.ValueCalc = kind;
        if (parts.size() == 3 && !StrTryNumber(StrTrim(parts[2]), field.Factor))
            return FailValue(command.Output(), u"Invalid factor.", u"Factor", parts[2]);
        TStorageFieldKind lookupKind = TStorageFieldKind::fkDouble;
        if (!storage.FindField(name, field.Kind, field.StorageIndex))
            return FailValue(command.Output(), u"Field not found.", u"Field", name);
        if (!lookup.FindField(lookupName, lookupKind, field.LookupIndex))
            return FailValue(command.Output(), u"Field not found.", u"Field", lookupName);
        if (lookupKind != field.Kind) {
            command.Output().Error(u"Field kind not equal.");
            command.Output().Value(u"Field", name);
            command.Output().Value(u"Field", lookupName);
            return false;
        }
        for (const TLookupField& other : fields)
            if (other.Kind == field.Kind && other.StorageIndex == field.StorageIndex)
                return FailValue(command.Output(), u"Field already exists.", u"Field", name);
        fields.push_back(field);
    }
    return true;
}

void Aggregate(const TStorage& lookup, TRecordRef record, const TLookupField& field, TLookupResult& result) {
    if (field.Kind == TStorageFieldKind::fkDouble) {
        const double value = lookup.DoubleValue(record, field.LookupIndex);
        if (value == NoDoubleValue) return;
        switch (field.ValueCalc) {
            case TValueCalc::vcMax:
                result.Number = result.Count == 0 ? value : std::max(result.Number, value);
                break;
            case TValueCalc::vcMin:
                result.Number = result.Count == 0 ? value : std::min(result.Number, value);
                break;
            default:
                result.Number += value;
                break;
        }
        ++result.Count;
        return;
    }
    const TString& value = lookup.StringValue(record, field.LookupIndex);
    if (value == NoStringValue) return;
    switch (field.ValueCalc) {
        case TValueCalc::vcMax:
            if (result.Count == 0 || StrCompareText(value, result.Text) > 0) result.Text = value;
            break;
        case TValueCalc::vcMin:
            if (result.Count == 0 || StrCompareText(value, result.Text) < 0) result.Text = value;
            break;
        case TValueCalc::vcSum:
            if (result.Count == 0)
                result.Text = value;
            else if (!result.More) {
                result.Text += u"...";
                result.More = true;
            }
            break;
        default:
            break;
    }
    ++result.Count;
}

// The value a field pair writes: the aggregate, a Double multiplied by the pair's factor.
void Finish(const TLookupField& field, TLookupResult& result) {
    if (field.Kind == TStorageFieldKind::fkDouble) {
        if (field.ValueCalc == TValueCalc::vcCount) result.Number = static_cast<double>(result.Count);
        if (field.ValueCalc == TValueCalc::vcAverage)
            result.Number = result.Count == 0 ? 0.0 : result.Number / static_cast<double>(result.Count);
        result.Number *= field.Factor;
    } else if (field.ValueCalc == TValueCalc::vcCount) {
        result.Text = IntToStr(result.Count);
    } else if (field.ValueCalc == TValueCalc::vcAverage) {
        result.Text = u"Invalid";
    }
}

}  // namespace

void TRecordLookup::LookupRecords(const TRecordRequest& request, TDataCommand& command) {
    FLookups = 0;
    command.Guarded(u"7E5C9A13-2B8D-4F60-A9E4-C3D1B7F5A028", [&] {
        TTableStorage& storage = FTable.Storage();
        TTableStorage& lookupStorage = FLookup.Storage();
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(storage, dimensions, command);
        TRecordSelection lookup(lookupStorage, dimensions, command);
        const int32_t dateOffset = request.Switches.DateOffset;
        const bool add = request.Switches.Add;
        TDateCalc dateCalc = TDateCalc::dcNone;
        if (request.Switches.DateCalc && !DateParseCalc(*request.Switches.DateCalc, dateCalc)) {
            FailValue(command.Output(), u"Invalid date calc.", u"DateCalc", *request.Switches.DateCalc);
            return;
        }

        std::vector<TLookupField> fields;
        std::vector<TLookupDimension> keys;
        // The lookup table's attribute, range and tree filters move their date items by the offset.
        const TRecordItemFlags own{0, true, false};
        const TRecordItemFlags shifted{dateOffset, true, false};
        const auto apply = [&](const TRecordParameter& parameter) {
            const TString& text = parameter.Text;
            bool done = true;
            switch (parameter.Option) {
                case TRecordOption::roAverage:
                case TRecordOption::roCount:
                case TRecordOption::roMax:
                case TRecordOption::roMin:
                case TRecordOption::roSum:
                    return AddFields(command, text, parameter.ValueCalc, storage, lookupStorage, fields);
                case TRecordOption::roDimension: {
                    TStringArray names;
                    ParseSplitComma(text, names);
                    for (size_t index = 0; done && index < names.size(); ++index) {
                        const TString name = StrTrim(names[index]);
                        int32_t level = -1;
                        int32_t lookupLevel = -1;
                        TDimension* dimension = nullptr;
                        TDimension* lookupDimension = nullptr;
                        const bool here = selection.Levels().FindDimensionAndDateTime(name, level, dimension);
                        if (!here || !lookup.Levels().FindDimensionAndDateTime(name, lookupLevel, lookupDimension)) {
                            done = FailValue(command.Output(),
                                             here ? u"Dimension not in lookup table." : u"Dimension not in table.",
                                             u"Dimension", name);
                            command.Output().Value(u"Table", FTable.Name());
                            break;
                        }
                        done = AddKey(command, keys, {TLookupKind::rkDimension, level, lookupDimension}, name);
                    }
                    break;
                }
                case TRecordOption::roDimensionAttribute: {
                    TStringArrayArray entries;
                    ParseSplitList(text, entries);
                    for (size_t index = 0; done && index < entries.size(); ++index) {
                        const TStringArray& parts = entries[index];
                        if (parts.size() != 2) {
                            command.Output().Error(u"Invalid dimension/attribute.");
                            return false;
                        }
                        const TString name = StrTrim(parts[0]);
                        const TString lookupName = StrTrim(parts[1]);
                        const int32_t level = selection.Levels().FindDimension(name);
                        const int32_t lookupLevel = lookup.Levels().FindDimension(lookupName);
                        if (level < 0 || lookupLevel < 0) {
                            done = FailValue(command.Output(),
                                             level < 0 ? u"Dimension not in table." : u"Dimension not in lookup table.",
                                             u"Dimension", level < 0 ? name : lookupName);
                            command.Output().Value(u"Table", FTable.Name());
                            break;
                        }
                        done =
                            AddKey(command, keys,
                                   {TLookupKind::rkDimensionAttribute, level, lookup.Levels().Dimension(lookupLevel)},
                                   lookupName);
                    }
                    break;
                }
                case TRecordOption::roDimensionString: {
                    TStringArray names;
                    ParseSplitComma(text, names);
                    for (size_t index = 0; done && index < names.size(); ++index) {
                        const TString name = StrTrim(names[index]);
                        const int32_t field = storage.FindString(name);
                        const int32_t lookupLevel = lookup.Levels().FindDimension(name);
                        if (field < 0 || lookupLevel < 0) {
                            done = field < 0 ? FailValue(command.Output(), u"String not in table.", u"Field", name)
                                             : FailValue(command.Output(), u"Dimension not in lookup table.",
                                                         u"Dimension", name);
                            command.Output().Value(u"Table", FTable.Name());
                            break;
                        }
                        done = AddKey(command, keys,
                                      {TLookupKind::rkDimensionString, field, lookup.Levels().Dimension(lookupLevel)},
                                      name);
                    }
                    break;
                }
                case TRecordOption::roLookupFilter:
                    return lookup.Apply({TRecordOption::roFilter, text}, own);
                case TRecordOption::roLookupFilterAttribute:
                    return lookup.Apply({TRecordOption::roFilterAttribute, text}, shifted);
                case TRecordOption::roLookupFilterField:
                    return lookup.Apply({TRecordOption::roFilterField, text}, own);
                case TRecordOption::roLookupFilterRange:
                    return lookup.Apply({TRecordOption::roFilterRange, text}, shifted);
                case TRecordOption::roLookupFilterTree:
                    return lookup.Apply({TRecordOption::roFilterTree, text}, shifted);
                case TRecordOption::roLookupSubtable:
                    return TRecordRequest::FindSubtable(command.Output(), text);
                default:
                    break;
            }
            return done;
        };
        if (!request.Apply(&selection, own, command.Output(), apply)) return;
        selection.Close(false);
        lookup.Close(false);
        // Without a field pair there is nothing to fill.
        if (fields.empty()) {
            command.Statistic().Value(u"Records", int64_t{0});
            command.Output().Ok();
            return;
        }
        selection.Load(false);

        // The admitted records first: the writes below must not move under the walk.
        struct TTarget {
            std::vector<int32_t> Items;
            TRecordRef Record;
        };
        std::vector<TTarget> targets;
        const auto levels = static_cast<size_t>(storage.DimensionsCount());
        storage.Order();
        storage.Walk([&](int32_t level, int32_t item) { return selection.Admits(level, item); },
                     [&](const int32_t* items, uint32_t record) {
                         if (selection.CheckFields(items, record))
                             targets.push_back({std::vector<int32_t>(items, items + levels), record});
                     });

        // Each distinct lookup is computed once per request, whatever CACHE says (no answer is kept
        // past the request anyway): records that map to the same lookup items share one answer,
        // and so do the items whose filters come to the same key once DATECALC has run.
        struct TAnswer {
            bool Mapped = false;
            std::vector<TLookupResult> Results;
        };
        std::vector<TAnswer> answers;
        std::map<std::vector<int32_t>, size_t> byItems;
        std::map<TString, size_t> byKey;
        const TItemsFilterPlanner& base = lookup.ItemsFilter();
        TStorageItemsFilter plan(lookupStorage.DimensionsCount());
        const TAnswer unmapped{false, std::vector<TLookupResult>(fields.size())};
        std::vector<TItem*> mapped(keys.size());
        std::vector<int32_t> numbers(keys.size());
        TWriteStop stop(FTable.Database());
        lookupStorage.Order();
        // The answer of the lookup items of a record not met before.
        const auto compute = [&]() {
            TAnswer answer{true, std::vector<TLookupResult>(fields.size())};
            TItemsFilterPlanner filter = base;
            for (TItem* item : mapped)
                if (!filter.AddItem(*item, dateOffset, false)) {
                    answer.Mapped = false;
                    return answer;
                }
            filter.Consolidate(0, dateCalc);
            const auto [known, added] = byKey.try_emplace(filter.LookupKey(), answers.size());
            if (!added) {
                answer.Results = answers[known->second].Results;
                return answer;
            }
            filter.LoadAndOptimize(false, lookup.Conversions(), plan);
            ++FLookups;
            lookupStorage.Walk([&](int32_t level, int32_t item) { return !stop.Poll() && plan.Admits(level, item); },
                               [&](const int32_t* items, uint32_t record) {
                                   if (!lookup.CheckFields(items, record)) return;
                                   for (size_t index = 0; index < fields.size(); ++index)
                                       Aggregate(lookupStorage, record, fields[index], answer.Results[index]);
                               });
            for (size_t index = 0; index < fields.size(); ++index) Finish(fields[index], answer.Results[index]);
            return answer;
        };
        int64_t written = 0;
        for (const TTarget& target : targets) {
            bool found = true;
            for (size_t index = 0; found && index < keys.size(); ++index) {
                const TLookupDimension& key = keys[index];
                TItem* item = nullptr;
                if (key.Kind == TLookupKind::rkDimensionString) {
                    item = key.LookupDimension->Items().FindItem(
                        TStringView(storage.StringValue(target.Record, key.StorageIndex)));
                } else {
                    item = selection.Levels()
                               .Dimension(key.StorageIndex)
                               ->Items()
                               .FindItem(target.Items[static_cast<size_t>(key.StorageIndex)]);
                    if (item && key.Kind == TLookupKind::rkDimensionAttribute) {
                        const int attribute = item->FindAttribute(key.LookupDimension->Name());
                        item = attribute < 0 ? nullptr
                                             : key.LookupDimension->Items().FindItem(TStringView(
                                                   item->Attributes()[static_cast<size_t>(attribute)].Value));
                    }
                }
                found = item != nullptr;
                mapped[index] = item;
                numbers[index] = item ? item->Number() : 0;
            }
            const TAnswer* answer = &unmapped;
            if (found) {
                const auto [known, added] = byItems.try_emplace(numbers, answers.size());
                if (added) answers.push_back(compute());
                answer = &answers[known->second];
            }
            if (stop.Stopped()) break;
            // A record whose key finds no lookup item is cleared in the fields the lookup fills.
            TStorageValue old;
            storage.GetValue(target.Record, old);
            for (size_t index = 0; index < fields.size(); ++index) {
                const TLookupField& field = fields[index];
                const TLookupResult& result = answer->Results[index];
                if (field.Kind == TStorageFieldKind::fkDouble) {
                    const double before = storage.DoubleValue(target.Record, field.StorageIndex);
                    storage.SetDoubleValue(target.Record, field.StorageIndex,
                                           add && answer->Mapped ? before + result.Number : result.Number);
                } else {
                    storage.SetStringValue(target.Record, field.StorageIndex, result.Text);
                }
            }
            storage.AfterSetTableRecord(nullptr, target.Items, &old, target.Record, false);
            ++written;
            if (stop.Poll()) break;
        }
        if (stop.Stopped()) return TWriteStop::Answer(command.Output());
        command.Statistic().Value(u"Records", written);
        command.Output().Ok();
    });
}

}  // namespace molvex

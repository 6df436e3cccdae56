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
#include "model/subtables/Subtable.h"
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

// What a request binds for its lookup: the field pairs, the key parts in line order, and the
// switches the lookup reads.
struct TLookupBinding {
    std::vector<TLookupField> Fields;
    std::vector<TLookupDimension> Keys;
    int32_t DateOffset = 0;
    TDateCalc DateCalc = TDateCalc::dcNone;
    bool Add = false;
};

// The two record selections of a lookup: the records to fill and the lookup table's records.
struct TLookupSides {
    const TTable& Table;
    TTableStorage& Storage;
    TRecordSelection& Selection;
    TTableStorage& LookupStorage;
    TRecordSelection& Lookup;
};

// "Dimension not in table." or "Dimension not in lookup table." (or the caller's error) with its
// value, then Table=; false.
bool FailKey(TDataCommand& command, const TLookupSides& sides, TStringView error, TStringView name, TStringView value) {
    FailValue(command.Output(), error, name, value);
    command.Output().Value(u"Table", sides.Table.Name());
    return false;
}

// DIMENSION: a dimension of both tables (a date or time dimension on their date or time level).
bool AddDimensionKeys(TDataCommand& command, const TLookupSides& sides, TStringView text,
                      std::vector<TLookupDimension>& keys) {
    TStringArray names;
    ParseSplitComma(text, names);
    for (const TString& entry : names) {
        const TString name = StrTrim(entry);
        int32_t level = -1;
        int32_t lookupLevel = -1;
        TDimension* dimension = nullptr;
        TDimension* lookupDimension = nullptr;
        const bool here = sides.Selection.Levels().FindDimensionAndDateTime(name, level, dimension);
        if (!here || !sides.Lookup.Levels().FindDimensionAndDateTime(name, lookupLevel, lookupDimension))
            return FailKey(command, sides, here ? u"Dimension not in lookup table." : u"Dimension not in table.",
                           u"Dimension", name);
        if (!AddKey(command, keys, {TLookupKind::rkDimension, level, lookupDimension}, name)) return false;
    }
    return true;
}

// DIMENSIONATTRIBUTE: [table dimension].[lookup dimension], the lookup item named by the attribute of
// the lookup dimension's name.
bool AddAttributeKeys(TDataCommand& command, const TLookupSides& sides, TStringView text,
                      std::vector<TLookupDimension>& keys) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.size() != 2) {
            command.Output().Error(u"Invalid dimension/attribute.");
            return false;
        }
        const TString name = StrTrim(parts[0]);
        const TString lookupName = StrTrim(parts[1]);
        const int32_t level = sides.Selection.Levels().FindDimension(name);
        const int32_t lookupLevel = sides.Lookup.Levels().FindDimension(lookupName);
        if (level < 0 || lookupLevel < 0)
            return FailKey(command, sides, level < 0 ? u"Dimension not in table." : u"Dimension not in lookup table.",
                           u"Dimension", level < 0 ? name : lookupName);
        if (!AddKey(command, keys,
                    {TLookupKind::rkDimensionAttribute, level, sides.Lookup.Levels().Dimension(lookupLevel)},
                    lookupName))
            return false;
    }
    return true;
}

// DIMENSIONSTRING: a String field of the table naming an item of the lookup dimension of that name.
bool AddStringKeys(TDataCommand& command, const TLookupSides& sides, TStringView text,
                   std::vector<TLookupDimension>& keys) {
    TStringArray names;
    ParseSplitComma(text, names);
    for (const TString& entry : names) {
        const TString name = StrTrim(entry);
        const int32_t field = sides.Storage.FindString(name);
        const int32_t lookupLevel = sides.Lookup.Levels().FindDimension(name);
        if (field < 0) return FailKey(command, sides, u"String not in table.", u"Field", name);
        if (lookupLevel < 0) return FailKey(command, sides, u"Dimension not in lookup table.", u"Dimension", name);
        if (!AddKey(command, keys,
                    {TLookupKind::rkDimensionString, field, sides.Lookup.Levels().Dimension(lookupLevel)}, name))
            return false;
    }
    return true;
}

// The request's lines in their order into the binding and the two selections; the first failing
// line answers and ends the bind.
bool Bind(const TRecordRequest& request, TDataCommand& command, const TLookupSides& sides, TLookupBinding& binding) {
    binding.DateOffset = request.Switches.DateOffset;
    binding.Add = request.Switches.Add;
    if (request.Switches.DateCalc && !DateParseCalc(*request.Switches.DateCalc, binding.DateCalc))
        return FailValue(command.Output(), u"Invalid date calc.", u"DateCalc", *request.Switches.DateCalc);
    // The lookup table's attribute, range and tree filters move their date items by the offset.
    const TRecordItemFlags own{0, true, false};
    const TRecordItemFlags shifted{binding.DateOffset, true, false};
    TRecordSelection& lookup = sides.Lookup;
    const auto apply = [&](const TRecordParameter& parameter) {
        const TString& text = parameter.Text;
        switch (parameter.Option) {
            case TRecordOption::roAverage:
            case TRecordOption::roCount:
            case TRecordOption::roMax:
            case TRecordOption::roMin:
            case TRecordOption::roSum:
                return AddFields(command, text, parameter.ValueCalc, sides.Storage, sides.LookupStorage,
                                 binding.Fields);
            case TRecordOption::roDimension:
                return AddDimensionKeys(command, sides, text, binding.Keys);
            case TRecordOption::roDimensionAttribute:
                return AddAttributeKeys(command, sides, text, binding.Keys);
            case TRecordOption::roDimensionString:
                return AddStringKeys(command, sides, text, binding.Keys);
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
            // A subtable of the table filled, whose filters narrow the lookup table's records.
            case TRecordOption::roLookupSubtable: {
                const TSubtable* subtable = nullptr;
                if (!TRecordRequest::FindSubtable(command.Output(), &sides.Table, text, subtable)) return false;
                lookup.ApplySubtable(subtable);
                return true;
            }
            default:
                return true;
        }
    };
    return request.Apply(&sides.Table, &sides.Selection, own, command.Output(), apply);
}

// An admitted record to fill: its items and where it is.
struct TTarget {
    std::vector<int32_t> Items;
    TRecordRef Record;
};

// The admitted records first: the writes must not move under the walk.
std::vector<TTarget> AdmittedRecords(TTableStorage& storage, const TRecordSelection& selection) {
    std::vector<TTarget> targets;
    const auto levels = static_cast<size_t>(storage.DimensionsCount());
    storage.Order();
    storage.Walk([&](int32_t level, int32_t item) { return selection.Admits(level, item); },
                 [&](const int32_t* items, uint32_t record) {
                     if (selection.CheckFields(items, record))
                         targets.push_back({std::vector<int32_t>(items, items + levels), record});
                 });
    return targets;
}

// The answers of the lookup table for the records' keys. Each distinct lookup is computed once per
// request, whatever CACHE says (no answer is kept past the request anyway): records that map to the
// same lookup items share one answer, and so do the items whose filters come to the same key once
// DATECALC has run.
class TLookupAnswers {
public:
    struct TAnswer {
        bool Mapped = false;
        std::vector<TLookupResult> Results;
    };

    TLookupAnswers(const TLookupBinding& binding, const TLookupSides& sides, TWriteStop& stop)
        : FBinding(binding),
          FSides(sides),
          FStop(stop),
          FBase(sides.Lookup.ItemsFilter()),
          FPlan(sides.LookupStorage.DimensionsCount()),
          FUnmapped{false, std::vector<TLookupResult>(binding.Fields.size())},
          FMapped(binding.Keys.size()),
          FNumbers(binding.Keys.size()) {
        sides.LookupStorage.Order();
    }

    // The answer for a record: that of its lookup items, or the unmapped one (every field cleared)
    // when a key part finds no lookup item.
    const TAnswer& Find(const TTarget& target) {
        if (!MapKeys(target)) return FUnmapped;
        const auto [known, added] = FByItems.try_emplace(FNumbers, FAnswers.size());
        if (added) FAnswers.push_back(Compute());
        return FAnswers[known->second];
    }
    int64_t Lookups() const { return FLookups; }

private:
    // The lookup item of every key part of the record; false at the first that has none.
    bool MapKeys(const TTarget& target) {
        for (size_t index = 0; index < FBinding.Keys.size(); ++index) {
            const TLookupDimension& key = FBinding.Keys[index];
            TItem* item = nullptr;
            if (key.Kind == TLookupKind::rkDimensionString) {
                item = key.LookupDimension->Items().FindItem(
                    TStringView(FSides.Storage.StringValue(target.Record, key.StorageIndex)));
            } else {
                item = FSides.Selection.Levels()
                           .Dimension(key.StorageIndex)
                           ->Items()
                           .FindItem(target.Items[static_cast<size_t>(key.StorageIndex)]);
                if (item && key.Kind == TLookupKind::rkDimensionAttribute) {
                    const int attribute = item->FindAttribute(key.LookupDimension->Name());
                    item = attribute < 0 ? nullptr
                                         : key.LookupDimension->Items().FindItem(
                                               TStringView(item->Attributes()[static_cast<size_t>(attribute)].Value));
                }
            }
            if (item == nullptr) return false;
            FMapped[index] = item;
            FNumbers[index] = item->Number();
        }
        return true;
    }

    // The answer of the lookup items of a record not met before.
    TAnswer Compute() {
        const std::vector<TLookupField>& fields = FBinding.Fields;
        TAnswer answer{true, std::vector<TLookupResult>(fields.size())};
        TItemsFilterPlanner filter = FBase;
        for (TItem* item : FMapped)
            if (!filter.AddItem(*item, FBinding.DateOffset, false)) {
                answer.Mapped = false;
                return answer;
            }
        filter.Consolidate(0, FBinding.DateCalc);
        const auto [known, added] = FByKey.try_emplace(filter.LookupKey(), FAnswers.size());
        if (!added) {
            answer.Results = FAnswers[known->second].Results;
            return answer;
        }
        filter.LoadAndOptimize(false, FSides.Lookup.Conversions(), FPlan);
        ++FLookups;
        TTableStorage& lookup = FSides.LookupStorage;
        lookup.Walk([&](int32_t level, int32_t item) { return !FStop.Poll() && FPlan.Admits(level, item); },
                    [&](const int32_t* items, uint32_t record) {
                        if (!FSides.Lookup.CheckFields(items, record)) return;
                        for (size_t index = 0; index < fields.size(); ++index)
                            Aggregate(lookup, record, fields[index], answer.Results[index]);
                    });
        for (size_t index = 0; index < fields.size(); ++index) Finish(fields[index], answer.Results[index]);
        return answer;
    }

    const TLookupBinding& FBinding;
    const TLookupSides& FSides;
    TWriteStop& FStop;
    const TItemsFilterPlanner& FBase;
    TStorageItemsFilter FPlan;
    const TAnswer FUnmapped;
    std::vector<TItem*> FMapped;
    std::vector<int32_t> FNumbers;
    std::vector<TAnswer> FAnswers;
    std::map<std::vector<int32_t>, size_t> FByItems;
    std::map<TString, size_t> FByKey;
    int64_t FLookups = 0;
};

// The record's fields that the lookup fills, through the table's write propagation. A record whose
// key finds no lookup item is cleared in those fields.
void WriteLookup(TTableStorage& storage, const TTarget& target, const TLookupBinding& binding,
                 const TLookupAnswers::TAnswer& answer) {
    TStorageValue old;
    storage.GetValue(target.Record, old);
    for (size_t index = 0; index < binding.Fields.size(); ++index) {
        const TLookupField& field = binding.Fields[index];
        const TLookupResult& result = answer.Results[index];
        if (field.Kind == TStorageFieldKind::fkDouble) {
            const double before = storage.DoubleValue(target.Record, field.StorageIndex);
            storage.SetDoubleValue(target.Record, field.StorageIndex,
                                   binding.Add && answer.Mapped ? before + result.Number : result.Number);
        } else {
            storage.SetStringValue(target.Record, field.StorageIndex, result.Text);
        }
    }
    storage.AfterSetTableRecord(nullptr, target.Items, &old, target.Record, false);
}

}  // namespace

void LookupField(const TTableStorage& storage, const TRecordSelection& selection, TStorageFieldKind kind, int32_t index,
                 TValueCalc calc, double& number, TString& text) {
    TLookupField field;
    field.Kind = kind;
    field.LookupIndex = index;
    field.ValueCalc = calc;
    TLookupResult result;
    storage.Order();
    storage.Walk([&](int32_t level, int32_t item) { return selection.Admits(level, item); },
                 [&](const int32_t* items, uint32_t record) {
                     if (selection.CheckFields(items, record)) Aggregate(storage, record, field, result);
                 });
    Finish(field, result);
    number = result.Number;
    text = std::move(result.Text);
}

void TRecordLookup::LookupRecords(const TRecordRequest& request, TDataCommand& command) {
    FLookups = 0;
    command.Guarded(u"7E5C9A13-2B8D-4F60-A9E4-C3D1B7F5A028", [&] {
        TDimensionList& dimensions = FTable.Database().Dimensions();
        TRecordSelection selection(FTable.Storage(), dimensions, command);
        TRecordSelection lookup(FLookup.Storage(), dimensions, command);
        const TLookupSides sides{FTable, FTable.Storage(), selection, FLookup.Storage(), lookup};
        TLookupBinding binding;
        if (!Bind(request, command, sides, binding)) return;
        selection.Close(false);
        lookup.Close(false);
        // A Double a link feeds holds the link's sums: a lookup may not overwrite them.
        TStorageDoubleArray fed;
        for (const TLookupField& field : binding.Fields)
            if (field.Kind == TStorageFieldKind::fkDouble) fed.push_back({field.StorageIndex, 0});
        if (!sides.Storage.CheckDestinationLinks(command.Output(), fed)) return;
        // Without a field pair there is nothing to fill.
        if (binding.Fields.empty()) {
            command.Statistic().Value(u"Records", int64_t{0});
            command.Output().Ok();
            return;
        }
        selection.Load(false);
        const std::vector<TTarget> targets = AdmittedRecords(sides.Storage, selection);
        TWriteStop stop(FTable.Database());
        TLookupAnswers answers(binding, sides, stop);
        int64_t written = 0;
        for (const TTarget& target : targets) {
            const TLookupAnswers::TAnswer& answer = answers.Find(target);
            if (stop.Stopped()) break;
            WriteLookup(sides.Storage, target, binding, answer);
            ++written;
            if (stop.Poll()) break;
        }
        FLookups = answers.Lookups();
        if (stop.Stopped()) return TWriteStop::Answer(command.Output());
        command.Statistic().Value(u"Records", written);
        command.Output().Ok();
    });
}

}  // namespace molvex

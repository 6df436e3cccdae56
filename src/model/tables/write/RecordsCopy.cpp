/*
 * Copies records from one table to another by consolidating the source and writing the result
 * record by record. Run first turns the request into field columns and one column for each
 * destination dimension, then consolidates, binds the columns to the result's storage positions,
 * checks the number of writes and only then starts to write. Walk builds the destination items of
 * each consolidated record, Expand multiplies it over the spreading dimensions, and WriteRecord
 * stores it. These steps share the buffers of the record being built, the record cache and the
 * stop, so their order is fixed.
 */
#include "model/tables/write/RecordsCopy.h"

#include <optional>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/WriteStop.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/formulas/Distribution.h"
#include "model/formulas/DistributionList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/query/RecordSelection.h"
#include "model/tables/query/SelectPlanner.h"
#include "security/User.h"
#include "storage/ConsolidationStorage.h"
#include "storage/RecordCache.h"
#include "storage/StorageItemsFilter.h"
#include "storage/StorageSelect.h"

namespace molvex {

namespace {

using O = TRecordOption;
using TColumnSource = TDimensionColumn::TSource;

// The filters of the source keep tree items of factor 0 and never move by the date offset, which
// shifts the written items only.
constexpr TRecordItemFlags kSourceFlags{0, true, false};

// The aggregation kind of a field option, and whether the option is one.
std::optional<TValueCalc> FieldKind(TRecordOption option) {
    // FACTOR and PERCENT give the same kind; AddField divides the percent by 100, so later steps
    // need not tell them apart. An empty result tells Run that the parameter is no field option,
    // and Run adds no column for it.
    switch (option) {
        case O::roAverage:
            return TValueCalc::vcAverage;
        case O::roCount:
            return TValueCalc::vcCount;
        case O::roCountItems:
            return TValueCalc::vcCountItems;
        case O::roFactor:
        case O::roPercent:
            return TValueCalc::vcFactor;
        case O::roMax:
            return TValueCalc::vcMax;
        case O::roMin:
            return TValueCalc::vcMin;
        case O::roSum:
            return TValueCalc::vcSum;
        case O::roTarget:
            return TValueCalc::vcTarget;
        default:
            return std::nullopt;
    }
}

// The kinds whose values a spreading column shares out; the others are written whole to every item.
bool IsShared(TValueCalc kind) {
    // Sums, factors and targets add up, so shares of 25 and 75 still total 100 in the destination.
    // An average or a maximum has no such parts: a maximum of 80 stays 80 on each item of the
    // spread.
    return kind == TValueCalc::vcSum || kind == TValueCalc::vcFactor || kind == TValueCalc::vcTarget;
}

}  // namespace

TRecordsCopy::TRecordsCopy(TTable& source, TTable& destination, int64_t maxRecords)
    : FSource(source),
      FDestination(destination),
      FMaxRecords(maxRecords),
      FCache(std::make_unique<TRecordCache>(destination.Storage().DimensionsCount())) {}

TRecordsCopy::~TRecordsCopy() = default;

void TRecordsCopy::Load(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"6E2D9B41-7C3A-4F58-A1E6-3B8D0C5F9A72", [&] {
        // When Run fails, its error is already in the output, so neither the record count nor the
        // Ok may follow it.
        if (!Run(request, command)) return;
        command.Statistic().Value(u"Records", FRecords);
        command.Output().Ok();
    });
}

bool TRecordsCopy::Run(const TRecordRequest& request, TDataCommand& command) {
    THttpCommandStrings& output = command.Output();
    if (!request.CheckDateOffset(output)) return false;
    FAdd = request.Switches.Add;
    FDateOffset = request.Switches.DateOffset;
    // One column per destination dimension, by level, all unmapped at first. The field columns and
    // spreads are only appended to and FRecords only counts up, so a second load needs a new
    // object.
    FDimensions.assign(static_cast<size_t>(FDestination.Storage().DimensionsCount()), {});

    TDimensionList& dimensions = FSource.Database().Dimensions();
    TRecordSelection selection(FSource.Storage(), dimensions, command);
    TConsolidationOptions options = TConsolidationOptions::Of(request.Switches);
    TConsolidationPlanner planner(selection.Levels(), dimensions, options, &selection.ItemsFilter());
    TSelectPlanner selects(selection.Levels(), dimensions, planner.Conversions(), planner.Selects());
    // The pointer leads into the planner, a local of this call, and the select planner appends to
    // the same list. Whatever reads FSelectList must therefore run before Run returns.
    FSelectList = &planner.Selects();
    const bool applied = request.Apply(&selection, kSourceFlags, output, [&](const TRecordParameter& parameter) {
        // Dimension and field options become columns in the order Apply hands them over, which
        // also sets the nesting order of the spreads. Any other option adds no column here.
        if (parameter.Option == O::roDimension) return AddDimension(command, parameter.Text);
        if (FieldKind(parameter.Option)) return AddField(parameter, selects, output);
        return true;
    });
    if (!applied) return false;
    selection.Close(true);
    if (!MapSourceDimensions(selects, output)) return false;

    FNewItems.assign(FDimensions.size(), -1);
    FNewDoubles.clear();
    FNewStrings.clear();
    // FNewDoubles and FNewStrings run parallel to FDoubles and FStrings: the destination index is
    // set once here, and afterwards only the values change from record to record.
    for (const TFieldColumn& column : FDoubles) FNewDoubles.push_back({column.DestinationIndex, 0});
    for (const TFieldColumn& column : FStrings) FNewStrings.push_back({column.DestinationIndex, {}});

    // A Double a link feeds takes no other writes.
    if (!FDestination.Storage().CheckDestinationLinks(output, FNewDoubles)) return false;

    TStorageItemsFilter plan(FSource.Storage().DimensionsCount());
    selection.ItemsFilter().LoadAndOptimize(false, planner.Conversions(), plan);
    TConsolidationStorage result;
    if (!result.ConsolidateRecords(planner.Plan(&plan, &selection.FieldsFilter())))
        return TConsolidationPlanner::Stopped(output);
    BindColumns();
    // The count is checked before the first write, so a request refused here has written no
    // record. LoadTargets reads the KindIndex that BindColumns set and must come after it.
    if (!CheckCount(result, output)) return false;
    LoadTargets(result);

    const TLevelDimensions levels(FDestination.Storage(), dimensions);
    for (size_t level = 0; level < FDimensions.size(); ++level) {
        const TDimension* dimension = levels.Dimension(static_cast<int32_t>(level));
        if (dimension != nullptr && dimension->IsDateMain()) {
            FDateIndex = static_cast<int32_t>(level);
            break;
        }
    }
    // A stop of the database ends the walk where it is; the records written until then stay.
    TWriteStop stop(FDestination.Database());
    FStop = &stop;
    Walk(result);
    FStop = nullptr;
    if (!stop.Stopped()) return true;
    TWriteStop::Answer(output);
    return false;
}

// [destination field].[source].[number]; a CountItems source is a dimension of the source table.
bool TRecordsCopy::AddField(const TRecordParameter& parameter, TSelectPlanner& selects, THttpCommandStrings& output) {
    const TValueCalc kind = *FieldKind(parameter.Option);
    const TStorage& source = FSource.Storage();
    const TStorage& destination = FDestination.Storage();
    TStringArrayArray entries;
    ParseSplitList(parameter.Text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.size() < 2 || parts.size() > 3) return FailValue(output, u"Invalid field.", u"Field", parameter.Text);
        const TString& target = parts[0];
        const TString& name = parts[1];
        TStorageFieldKind fieldKind = TStorageFieldKind::fkDouble;
        int32_t index = -1;
        TString sourceName;
        // CountItems counts the items of a dimension, so its source name is looked up among the
        // source's dimensions instead of its fields, and its destination must be a Double because
        // the result is a number.
        if (kind == TValueCalc::vcCountItems) {
            const TLevelDimensions levels(FSource.Storage(), FSource.Database().Dimensions());
            const int32_t level = levels.FindDimension(TStringView(name));
            if (level < 0) return FailValue(output, u"Dimension not found.", u"Dimension", name);
            sourceName = levels.Dimension(level)->Name();
            index = destination.FindDouble(target);
            if (index < 0) {
                if (destination.FindString(target) >= 0)
                    return FailValue(output, u"Destination not double", u"Destination", target);
                return FailValue(output, u"Field not found.", u"Destination", target);
            }
        } else {
            TStorageFieldKind sourceKind = TStorageFieldKind::fkDouble;
            int32_t sourceIndex = -1;
            if (!source.FindField(name, sourceKind, sourceIndex))
                return FailValue(output, u"Field not found.", u"Source", name);
            if (!destination.FindField(target, fieldKind, index))
                return FailValue(output, u"Field not found.", u"Destination", target);
            if (sourceKind != fieldKind) {
                output.Error(u"Not equal.");
                output.Value(u"Source", name);
                output.Value(u"Destination", target);
                return false;
            }
            sourceName = sourceKind == TStorageFieldKind::fkDouble
                             ? source.Doubles()[static_cast<size_t>(sourceIndex)].Name
                             : source.Strings()[static_cast<size_t>(sourceIndex)].Name;
        }
        // The number counts for the kinds that scale; a TARGET of two parts aims at 1.
        const bool scaling = kind == TValueCalc::vcFactor || kind == TValueCalc::vcTarget;
        TString number = u"0";
        // For the kinds that do not scale, a third part is ignored and not even checked for being
        // a number. A FACTOR or PERCENT of two parts gets 0, and Expand then multiplies by 0.
        if (scaling) number = parts.size() == 3 ? parts[2] : TString(kind == TValueCalc::vcTarget ? u"1" : u"0");
        double change = 0;
        if (!ParseNumber(output, number, change)) return false;
        // PERCENT 50 becomes the factor 0.5.
        if (parameter.Option == O::roPercent) change /= 100;

        TFieldColumnArray& columns = fieldKind == TStorageFieldKind::fkDouble ? FDoubles : FStrings;
        // A destination field takes one source for the whole request: a SUM and a FACTOR into the
        // same field would give one record two values for it.
        for (const TFieldColumn& column : columns)
            if (column.DestinationIndex == index) {
                const TString& field = fieldKind == TStorageFieldKind::fkDouble
                                           ? destination.Doubles()[static_cast<size_t>(index)].Name
                                           : destination.Strings()[static_cast<size_t>(index)].Name;
                return FailValue(output, u"Already exists.", u"Destination", field);
            }
        // Factors and targets consolidate as sums, so they share the field of a SUM of the same source.
        const TValueCalc selectKind = scaling ? TValueCalc::vcSum : kind;
        if (!selects.AddField(u"[" + sourceName + u"]", selectKind, output)) return false;
        // The new select is taken to be the last in the list. The storage position stays -1 until
        // BindColumns, because it is read from the planned select.
        columns.push_back({FSelectList->Count() - 1, -1, index, change, kind});
    }
    return true;
}

// [dimension].[kind].[value]: a destination dimension fixed to one item, or spread over a
// distribution's items or over every item the user may access.
bool TRecordsCopy::AddDimension(TDataCommand& command, TStringView text) {
    THttpCommandStrings& output = command.Output();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    TDimensionList& dimensions = FDestination.Database().Dimensions();
    const TLevelDimensions levels(FDestination.Storage(), dimensions);
    for (const TStringArray& parts : entries) {
        if (parts.size() < 2 || parts.size() > 3) return FailValue(output, u"Invalid dimension.", u"Dimension", text);
        TIdentifier* identifier = nullptr;
        if (!dimensions.ParseIdentifier(parts[0], identifier) || identifier == nullptr)
            return FailValue(output, u"Dimension not found.", u"Dimension", parts[0]);
        auto& dimension = static_cast<TDimension&>(*identifier);
        const int32_t level = levels.FindDimension(dimension);
        if (level < 0) return FailValue(output, u"Dimension not in table.", u"Dimension", dimension.Name());
        TDimensionColumn& column = FDimensions[static_cast<size_t>(level)];
        // A column leaves dsUnmapped with its first entry, so a second entry for the same
        // dimension fails whatever its kind.
        if (column.Source != TColumnSource::dsUnmapped)
            return FailValue(output, u"Dimension already exists.", u"Dimension", dimension.Name());
        const TString kind = StrUpper(parts[1]);
        const TString value = parts.size() == 3 ? parts[2] : TString();
        const TUser* user = CommandUser(command);
        TExpand expand;
        expand.DimensionIndex = level;
        if (kind == u"FIXED") {
            if (value.empty()) return FailValue(output, u"Name is empty.", u"Dimension", dimension.Name());
            TItem* item = dimension.Items().FindItem(TStringView(value));
            if (item == nullptr) return FailValue(output, u"Item not found.", u"Item", value);
            if (!dimension.Items().CheckPermission(command, *item)) return false;
            column.Source = TColumnSource::dsFixed;
            column.Fixed = item;
            continue;
        }
        if (kind == u"DISTRIBUTION" || kind == u"DIST" || kind == u"DISTRIBUTIONTOTAL" || kind == u"DISTTOTAL") {
            if (value.empty()) return FailValue(output, u"Name is empty.", u"Dimension", dimension.Name());
            const TDistribution* distribution = dimension.Distributions().FindName(value);
            if (distribution == nullptr) return FailValue(output, u"Distribution not found.", u"Distribution", value);
            // The items and the sum of their factors load together, as Expand divides each factor
            // by this sum: factors 1 and 3 give shares of 0.25 and 0.75. The TOTAL kinds ignore
            // the factors and give each item the whole value.
            distribution->LoadItemFactor(user, expand.Items, expand.FactorSum);
            expand.Total = kind == u"DISTRIBUTIONTOTAL" || kind == u"DISTTOTAL";
        } else if (kind == u"ITEMS" || kind == u"ITEMSTOTAL") {
            dimension.Items().LoadItemFactor(user, expand.Items, expand.FactorSum);
            expand.Total = kind == u"ITEMSTOTAL";
        } else {
            return FailValue(output, u"Invalid kind.", u"Kind", parts[1]);
        }
        column.Source = TColumnSource::dsSpread;
        FExpands.push_back(std::move(expand));
    }
    return true;
}

// Every destination dimension no entry mapped comes from the source: its own level, or a date
// (time) level of the source converted to it.
bool TRecordsCopy::MapSourceDimensions(TSelectPlanner& selects, THttpCommandStrings& output) {
    const TLevelDimensions levels(FDestination.Storage(), FDestination.Database().Dimensions());
    for (size_t level = 0; level < FDimensions.size(); ++level) {
        TDimensionColumn& column = FDimensions[level];
        if (column.Source != TColumnSource::dsUnmapped) continue;
        const TDimension* dimension = levels.Dimension(static_cast<int32_t>(level));
        if (!selects.AddDimension(*dimension, {}, {}, false, output)) return false;
        column.Source = TColumnSource::dsSelect;
        column.SelectIndex = FSelectList->Count() - 1;
        // A select with a conversion can yield an item the destination dimension does not have;
        // the flag makes Walk look for that.
        column.Converted = (*FSelectList)[column.SelectIndex].Conversion != nullptr;
    }
    return true;
}

// Turns each select's position in the list into its position in the consolidated records: an index
// into Items for a dimension, the column of DoubleValue or StringValue for a field. Fixed and
// spreading dimensions have no select and are left alone.
void TRecordsCopy::BindColumns() {
    for (TDimensionColumn& column : FDimensions)
        if (column.Source == TColumnSource::dsSelect)
            column.StorageIndex = (*FSelectList)[column.SelectIndex].NewStorageIndex;
    for (TFieldColumn& column : FDoubles) column.KindIndex = (*FSelectList)[column.SelectIndex].NewStorageIndex;
    for (TFieldColumn& column : FStrings) column.KindIndex = (*FSelectList)[column.SelectIndex].NewStorageIndex;
}

// Counts writes: the consolidated records times the size of each spread, so 1000 records over 12
// and 50 items make 600000. Records that Walk skips for a date that does not convert are still in
// this count, and so are writes to records the destination already has.
bool TRecordsCopy::CheckCount(const TConsolidationStorage& result, THttpCommandStrings& output) const {
    int64_t count = result.Count();
    double approximate = static_cast<double>(count);
    bool overflow = false;
    for (const TExpand& expand : FExpands) {
        const auto size = static_cast<int64_t>(expand.Items.size());
        approximate *= static_cast<double>(size);
        // The product may pass 64 bits and is then useless in count, so the flag stays set for the
        // rest of the loop and the error shows the approximate double instead.
        overflow = overflow || __builtin_mul_overflow(count, size, &count);
    }
    if (!overflow && count <= FMaxRecords) return true;
    output.Error(u"Too many records to create.");
    output.Value(u"Records", overflow ? FloatToStr(approximate) : IntToStr(count));
    output.Value(u"MaxRecords", FMaxRecords);
    return false;
}

// A target becomes the factor that brings the column's total over all consolidated records to it.
void TRecordsCopy::LoadTargets(const TConsolidationStorage& result) {
    for (TFieldColumn& column : FDoubles) {
        if (column.ValueCalc != TValueCalc::vcTarget) continue;
        double sum = 0;
        for (uint32_t record = 0; record < result.Count(); ++record)
            sum += result.DoubleValue(record, column.KindIndex);
        // A target of 100 over records of 20 and 30 gives 100 / 50 = 2, and without spreads Expand
        // writes 40 and 60. A sum of 0 cannot be scaled to a target, so the factor becomes 0
        // instead of a division by zero.
        column.Change = sum != 0 ? column.Change / sum : 0;
    }
}

// The consolidated records stand in the order of their items, so consecutive writes share the
// leading levels of their paths and the cache walks only the levels that changed.
void TRecordsCopy::Walk(const TConsolidationStorage& result) {
    const TLevelDimensions levels(FDestination.Storage(), FDestination.Database().Dimensions());
    const int32_t offsetMonth = FDestination.Database().OffsetMonth();
    // A spread date dimension is not shifted, because Expand sets its item from the spread. A
    // fixed date and one from the source both are.
    const bool shifting = FDateIndex >= 0 && FDateOffset != 0 &&
                          FDimensions[static_cast<size_t>(FDateIndex)].Source != TColumnSource::dsSpread;
    TItemList* dateItems = shifting ? &levels.Dimension(FDateIndex)->Items() : nullptr;
    std::vector<double> values(FDoubles.size());
    for (uint32_t record = 0; record < result.Count() && !FStop->Stopped(); ++record) {
        const int32_t* items = result.Items(record);
        bool valid = true;
        for (size_t level = 0; level < FDimensions.size(); ++level) {
            const TDimensionColumn& column = FDimensions[level];
            if (column.Source == TColumnSource::dsFixed) {
                FNewItems[level] = column.Fixed->Number();
            } else if (column.Source == TColumnSource::dsSelect) {
                FNewItems[level] = items[column.StorageIndex];
                // A source date that does not convert has no item to write.
                if (column.Converted &&
                    levels.Dimension(static_cast<int32_t>(level))->Items().FindItem(FNewItems[level]) == nullptr)
                    valid = false;
            }
        }
        if (!valid) continue;
        if (shifting) {
            TItem* item = dateItems->FindItem(FNewItems[static_cast<size_t>(FDateIndex)]);
            if (item != nullptr)
                FNewItems[static_cast<size_t>(FDateIndex)] = OffsetItem(*item, FDateOffset, offsetMonth)->Number();
        }
        // Texts are never shared out, so they are set once per consolidated record and each spread
        // item writes the same ones; the numbers go through Expand as a separate vector.
        for (size_t column = 0; column < FStrings.size(); ++column)
            FNewStrings[column].Value = result.StringValue(record, FStrings[column].KindIndex);
        for (size_t column = 0; column < FDoubles.size(); ++column)
            values[column] = result.DoubleValue(record, FDoubles[column].KindIndex);
        Expand(result, record, 0, values);
    }
}

// The spreading columns nested in their order; the innermost writes one record per item. Shares
// scale the running values of the kinds that are shared out; the others stay whole.
void TRecordsCopy::Expand(const TConsolidationStorage& result, uint32_t record, size_t expand,
                          const std::vector<double>& values) {
    // Every spread has its item by now, or there are none, so the record is complete. The factor
    // is applied only here, after the shares: 200 with a share of 0.25 and a factor of 0.5 gives
    // 25.
    if (expand == FExpands.size()) {
        for (size_t column = 0; column < FDoubles.size(); ++column) {
            const TFieldColumn& field = FDoubles[column];
            double value = values[column];
            if (field.ValueCalc == TValueCalc::vcFactor || field.ValueCalc == TValueCalc::vcTarget)
                value *= field.Change;
            FNewDoubles[column].Value = value;
        }
        WriteRecord();
        return;
    }
    const TExpand& spread = FExpands[expand];
    // Each nesting level has its own vector, so every item starts from the values of the level
    // above, not from the shares of the item before it.
    std::vector<double> shared(values.size());
    for (const TItemFactor& item : spread.Items) {
        // Each level tests the stop before its next item, so a stop inside a deep spread unwinds
        // through all levels without another write.
        if (FStop->Stopped()) return;
        FNewItems[static_cast<size_t>(spread.DimensionIndex)] = item.Item->Number();
        const double share = spread.Total ? 1.0 : SafeDivide(item.Factor, spread.FactorSum);
        for (size_t column = 0; column < values.size(); ++column)
            shared[column] = IsShared(FDoubles[column].ValueCalc) ? values[column] * share : values[column];
        Expand(result, record, expand + 1, shared);
    }
}

// FRecords counts write calls, not new records: isNew is only there for the call, and two source
// records that land on the same items count twice. Poll comes after each write, so Walk and Expand
// can see a stop before the next one.
void TRecordsCopy::WriteRecord() {
    bool isNew = false;
    FDestination.Storage().SetTableRecordCache(FNewItems, FNewDoubles, FNewStrings, *FCache, FAdd, isNew);
    ++FRecords;
    FStop->Poll();
}

}  // namespace molvex

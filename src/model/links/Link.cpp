/*
 * Carries changes of a source table's Doubles into Doubles of a destination table, and keeps,
 * reports and stores the mapping that says how. The mapping comes from Init and the Add methods or
 * from LoadFile, and Attach registers the link with both storages. A push first asks Stale and, if
 * needed, runs Compile, which turns the mapping into the flat lists FFixed and FDest. It then
 * translates items through those lists into scratch arrays held by the link and hands them to the
 * other storage, which fetches the values through Additions. Because the scratch is shared, two
 * pushes through one link must not overlap.
 */
#include "model/links/Link.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/Log.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/Table.h"
#include "model/tables/query/ConversionPlan.h"
#include "storage/ConsolidationStorage.h"
#include "storage/StorageItemsFilter.h"
#include "storage/StorageSelect.h"
#include "storage/TypeConsolidation.h"
#include "storage/TypeItemConversion.h"

namespace molvex {

namespace {

// The position of a text is the numeric value of its TLinkKind, as both functions below cast
// between the two. The texts also go into the link files, so order and spelling have to stay in
// step with the enum and with saved files.
constexpr const char16_t* kKindTexts[] = {u"Dest", u"Fixed", u"None", u"Sum"};

// A negative number marks an item with no counterpart. {-1, -1, 4} gives true; {-1, -1} and an
// empty list give false.
bool HasConversion(const TItemConversion& conversion) {
    return std::any_of(conversion.Numbers.begin(), conversion.Numbers.end(), [](int32_t n) { return n >= 0; });
}

// Whether the conversion folds several items into one (a day into its month), as a conversion
// from the finer dimension does; the other way (a month to its first day) maps one to one.
bool Folds(const TItemConversion& conversion) {
    // Unconverted items are left out first, or two of them would look like a fold. {3, -1, 3, 5}
    // becomes {3, 3, 5} after sorting, and the equal neighbours answer true; {-1, -1, 5} answers
    // false.
    std::vector<int32_t> numbers;
    for (const int32_t number : conversion.Numbers)
        if (number >= 0) numbers.push_back(number);
    std::sort(numbers.begin(), numbers.end());
    return std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end();
}

}  // namespace

// A value past the end of the table is written as "None" instead of reading outside the array.
TString LinkKindToText(TLinkKind kind) {
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kKindTexts) ? TString(kKindTexts[index]) : TString(u"None");
}

// The comparison is exact, and an unknown text becomes lkNone, so an unfamiliar kind in a file
// loads as an unmapped level and does not fail the load.
TLinkKind TextToLinkKind(TStringView text) {
    for (size_t index = 0; index < std::size(kKindTexts); ++index)
        if (text == kKindTexts[index]) return static_cast<TLinkKind>(index);
    return TLinkKind::lkNone;
}

TLink::~TLink() = default;

// ---- Mapping -------------------------------------------------------------------------------

TDimension* TLink::LevelDimension(const TTableStorage& storage, int32_t level) const {
    // A storage level knows its dimension only by number, so the object is looked up in the
    // database's list. The callers test the result for null before using it.
    return static_cast<TDimension*>(storage.Database().Dimensions().FindIdentifier(storage.Dimension(level).Number));
}

// Only the level mapping is rebuilt here; the Double pairs and the derivation flag keep their
// values.
void TLink::Init(TTableStorage& source, TTableStorage& destination) {
    FSource = &source;
    FDestination = &destination;
    // The compiled lists describe the levels of the previous storages and must not serve another
    // push.
    FCompiled = false;
    FDimensions.assign(static_cast<size_t>(source.DimensionsCount()), TLinkDimension{});
    for (int32_t level = 0; level < source.DimensionsCount(); ++level) {
        TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
        // The same dimension on both sides wins; the search by date or time below runs only when
        // the destination lacks it.
        int32_t found = destination.FindDimension(source.Dimension(level).Number);
        const TDimension* dimension = LevelDimension(source, level);
        if (found < 0 && dimension && dimension->IsDateTime()) {
            for (int32_t at = 0; at < destination.DimensionsCount() && found < 0; ++at) {
                const TDimension* target = LevelDimension(destination, at);
                if (!target) continue;
                // The first fitting destination level ends the search. A destination with
                // IsDateNumber accepts only a source with IsDateMain, while other date
                // destinations accept any source date; the time branch follows the same pattern.
                if (dimension->IsDate() && target->IsDate() && (!target->IsDateNumber() || dimension->IsDateMain()))
                    found = at;
                else if (dimension->IsTime() && target->IsTime() &&
                         (!target->IsTimeNumber() || dimension->IsTimeMain()))
                    found = at;
            }
        }
        if (found >= 0) {
            entry.Kind = TLinkKind::lkDest;
            entry.Destination = found;
        }
    }
}

// Replaces an lkNone or lkDest entry only, so the first explicit choice for a level stands and a
// later one is refused.
bool TLink::AddSum(const TDimension& dimension) {
    if (!FSource) return false;
    const int32_t level = FSource->FindDimension(dimension.Number());
    if (level < 0) return false;
    TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
    if (entry.Kind == TLinkKind::lkFixed || entry.Kind == TLinkKind::lkSum) return false;
    // Giving up the destination level keeps Compile from listing this level, so source records
    // that differ only here add into the same destination values.
    entry = {TLinkKind::lkSum, nullptr, -1};
    FCompiled = false;
    return true;
}

// Follows the same refusal rules as AddSum. The link keeps a plain pointer to the item, which
// Compile and SaveFile read later, so the item has to outlive the entry.
bool TLink::AddFixed(TItem& item) {
    if (!FSource || !item.Dimension()) return false;
    const int32_t level = FSource->FindDimension(item.Dimension()->Number());
    if (level < 0) return false;
    TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
    if (entry.Kind == TLinkKind::lkFixed || entry.Kind == TLinkKind::lkSum) return false;
    entry = {TLinkKind::lkFixed, &item, -1};
    FCompiled = false;
    return true;
}

// Swaps rather than shifts: with old 2 and new 5, source indexes 2, 5, 7 become 5, 2, 7. The
// compiled mapping holds levels and no Double indexes, so it stays valid.
void TLink::MoveDouble(bool source, int32_t oldIndex, int32_t newIndex) {
    for (TLinkField& pair : FDoubles) {
        int32_t& index = source ? pair.Source : pair.Destination;
        if (index == oldIndex)
            index = newIndex;
        else if (index == newIndex)
            index = oldIndex;
    }
}

void TLink::DeleteDouble(bool source, int32_t index) {
    // Walking from the back lets an erase move only pairs already handled. Deleting index 3 from
    // sides 1, 3, 4 first turns 4 into 3, then removes the old 3, and leaves 1, 3.
    for (size_t at = FDoubles.size(); at-- > 0;) {
        int32_t& side = source ? FDoubles[at].Source : FDoubles[at].Destination;
        if (side == index)
            FDoubles.erase(FDoubles.begin() + static_cast<std::ptrdiff_t>(at));
        else if (side > index)
            --side;
    }
}

// Answers a position in the pair list, unlike the two field searches below, which answer the index
// of a Double in its table.
int32_t TLink::FindSourceDouble(int32_t source) const {
    for (size_t at = 0; at < FDoubles.size(); ++at)
        if (FDoubles[at].Source == source) return static_cast<int32_t>(at);
    return -1;
}

// Searches only the Doubles that some pair reads, so a field that exists in the source table but
// is not linked gives -1. The count check keeps an index past the table's Doubles from being used.
int32_t TLink::FindSourceField(TStringView field) const {
    if (!FSource) return -1;
    for (const TLinkField& pair : FDoubles)
        if (pair.Source < FSource->DoublesCount() &&
            StrSame(FSource->Doubles()[static_cast<size_t>(pair.Source)].Name, field))
            return pair.Source;
    return -1;
}

// Mirrors FindSourceField on the destination side: a field that no pair feeds gives -1, even if
// the table has it.
int32_t TLink::FindDestinationField(TStringView field) const {
    if (!FDestination) return -1;
    for (const TLinkField& pair : FDoubles)
        if (pair.Destination < FDestination->DoublesCount() &&
            StrSame(FDestination->Doubles()[static_cast<size_t>(pair.Destination)].Name, field))
            return pair.Destination;
    return -1;
}

bool TLink::FeedsDouble(int32_t destination) const {
    return std::any_of(FDoubles.begin(), FDoubles.end(),
                       [&](const TLinkField& pair) { return pair.Destination == destination; });
}

bool TLink::FindDimension(const TDimension& dimension) const {
    if (!FSource) return false;
    const int32_t level = FSource->FindDimension(dimension.Number());
    // Tests the item pointer and not the kind, so a fixed entry whose item did not load answers
    // false.
    return level >= 0 && FDimensions[static_cast<size_t>(level)].Fixed != nullptr;
}

bool TLink::FindItem(const TDimension& dimension, const std::vector<const TItem*>& items) const {
    // This check also guarantees a source storage and a valid level for the lookup that follows.
    if (!FindDimension(dimension)) return false;
    const TItem* fixed = FDimensions[static_cast<size_t>(FSource->FindDimension(dimension.Number()))].Fixed;
    // Items are compared by address, so the list must hold the same item objects, not equal
    // copies.
    return std::find(items.begin(), items.end(), fixed) != items.end();
}

// The storage pointers stay set, so a later Attach can register the link again.
void TLink::Detach() {
    if (FSource) FSource->DeleteLink(*this);
    if (FDestination) FDestination->DeleteLink(*this);
}

// LoadFile sets the storages without registering the link, which makes this a separate step. With
// either storage missing, nothing is registered on either side.
void TLink::Attach() {
    if (!FSource || !FDestination) return;
    FSource->AddSourceLink(*this);
    FDestination->AddDestinationLink(*this);
}

// ---- The compiled mapping ------------------------------------------------------------------

bool TLink::Stale() const {
    if (!FCompiled) return true;
    // Only levels joining two different dimensions are watched, since their conversions depend on
    // the items of both. Levels that share a dimension pass item numbers through unchanged.
    for (const auto& [dimension, generation] : FGenerations)
        if (dimension->Items().Generation() != generation) return true;
    return false;
}

// Both storages must be set, which each caller checks beforehand. Levels of kind lkNone and lkSum
// enter neither list, so their items play no part in a push.
void TLink::Compile() {
    FFixed.clear();
    FDest.clear();
    FConversions.clear();
    FGenerations.clear();
    for (int32_t level = 0; level < DimensionsCount(); ++level) {
        const TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
        if (entry.Kind == TLinkKind::lkFixed) {
            // A fixed entry whose item did not load lets nothing through.
            FFixed.push_back({level, entry.Fixed ? entry.Fixed->Number() : -1});
        } else if (entry.Kind == TLinkKind::lkDest) {
            TDestLevel map{level, entry.Destination};
            const TDimension* from = LevelDimension(*FSource, level);
            const TDimension* to = LevelDimension(*FDestination, entry.Destination);
            // When both levels use one dimension, Down and Up stay null and the item number is
            // taken as it is.
            if (from && to && from != to) {
                // Generations are read before the conversions are fetched. If items change in
                // between, the older number stays here and Stale asks for another compile.
                FGenerations.push_back({from, from->Items().Generation()});
                FGenerations.push_back({to, to->Items().Generation()});
                // A finer source converts its items into the destination's; a coarser one is met by
                // converting the destination's items into its own.
                std::shared_ptr<const TItemConversion> down = SharedConversion(*from, *to);
                std::shared_ptr<const TItemConversion> up = SharedConversion(*to, *from);
                // Up is chosen only when the destination is clearly the finer side. For a month
                // source and a day destination, up folds 31 days into one month while down maps
                // each month to a single day, so Up is used. For a day source and a month
                // destination, down folds, so Down is used, as it also is when neither direction
                // folds.
                if (HasConversion(*up) && Folds(*up) && !Folds(*down)) {
                    // The map holds a plain pointer; the shared pointer moved into FConversions
                    // keeps the conversion alive until the next Compile clears both lists.
                    map.Up = up.get();
                    FConversions.push_back(std::move(up));
                } else {
                    map.Down = down.get();
                    FConversions.push_back(std::move(down));
                }
            }
            FDest.push_back(map);
        }
    }
    // Sized here to the level counts, so pushes only refill these arrays.
    FDestItems.assign(static_cast<size_t>(FDestination->DimensionsCount()), -1);
    FDestMatch.assign(static_cast<size_t>(FDestination->DimensionsCount()), {});
    FSourceMatch.assign(static_cast<size_t>(FSource->DimensionsCount()), {});
    FCompiled = true;
}

// The span points into FAdd and holds only until the next call.
std::span<const TStorageDouble> TLink::Additions(const TStorageValue& change) {
    FAdd.resize(FDoubles.size());
    size_t count = 0;
    for (const TLinkField& pair : FDoubles) {
        // Pairs whose source index lies outside the change are skipped and the results close up.
        // With pairs 0 to 2 and 3 to 1 and a change of {5, 7}, the answer is the single addition
        // of 5 to Double 2.
        if (pair.Source < 0 || static_cast<size_t>(pair.Source) >= change.Doubles.size()) continue;
        FAdd[count++] = {pair.Destination, change.Doubles[static_cast<size_t>(pair.Source)]};
    }
    return {FAdd.data(), count};
}

// ---- Propagation ---------------------------------------------------------------------------

// A source write never fails because of its destination; what is dropped is kept in the error log.
void TLink::LogDropped(const char* what, const std::exception& error) const {
    // The entry takes the shape of a command with input and output, so the log shows the link and
    // table beside the failed step. A link without a source is logged under an empty database
    // name.
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LINK");
    input.Value(u"Link", TStringView(Name()));
    if (FSource && FSource->Table()) input.Value(u"Table", TStringView(FSource->Table()->Name()));
    output.Error(u"Link propagation failed.");
    output.Value(u"Step", TStringView(Utf8ToStr(what)));
    output.Value(u"Message", TStringView(Utf8ToStr(error.what())));
    const TString database = FSource ? TString(FSource->Database().DatabaseName()) : TString();
    Log().AddData(nullptr, THttpCommandEndpoint::ceInternal, THttpCommandKind::ckError, database, u"", false, nullptr,
                  &input, &output, nullptr);
}

// Expects one item per source level in items. The value of mark is passed on only for a
// derivation.
void TLink::SourceValue(std::span<const int32_t> items, const TStorageValue& change, int32_t mark) {
    if (!FSource || !FDestination) return;
    try {
        // Compiling inside the try means that a failure here is logged as a dropped change and
        // does not reach the writer of the source.
        if (Stale()) Compile();
        for (const TFixedLevel& fixed : FFixed)
            if (items[static_cast<size_t>(fixed.Level)] != fixed.Item) return;
        // A derivation addresses one exact destination record, so it needs a single item for each
        // destination level.
        if (FDerivation) {
            std::fill(FDestItems.begin(), FDestItems.end(), -1);
            for (const TDestLevel& map : FDest) {
                int32_t item = items[static_cast<size_t>(map.Source)];
                if (map.Down) item = map.Down->Convert(item);
                // An item that does not convert (or a coarser source) drops the change.
                if (item < 0 || map.Up) return;
                FDestItems[static_cast<size_t>(map.Destination)] = item;
            }
            // A destination level that no source level feeds is still -1. With three levels of
            // which 0 and 2 are mapped, {5, -1, 8} names no record and the change is dropped.
            if (std::find(FDestItems.begin(), FDestItems.end(), -1) != FDestItems.end()) return;
            FDestination->SetSourceValue(*this, FDestItems, change, mark);
            return;
        }
        std::fill(FDestMatch.begin(), FDestMatch.end(), TLinkLevelMatch{});
        // Without a derivation the change goes to a match over the destination's levels, and
        // unmapped levels keep the default match. With Up the match keeps the source item, say
        // month 3, plus the conversion that turns a destination day into its month for the
        // comparison.
        for (const TDestLevel& map : FDest) {
            TLinkLevelMatch& match = FDestMatch[static_cast<size_t>(map.Destination)];
            match.Item = items[static_cast<size_t>(map.Source)];
            if (map.Down) {
                match.Item = map.Down->Convert(match.Item);
                if (match.Item < 0) return;
            } else if (map.Up) {
                match.Conversion = map.Up;
            }
        }
        FDestination->UpdateSourceValue(*this, FDestMatch, change);
    } catch (const std::exception& error) {
        LogDropped("SourceValue", error);
    }
}

// True means the fill needs no further work, even if nothing was pushed; false asks the caller to
// push record by record. That also happens when no level is mapped or no pair gives a usable sum.
// Unlike the single pushes, nothing is caught here, so exceptions reach the caller.
bool TLink::FillConsolidated() {
    if (!FSource || !FDestination) return true;
    if (Stale()) Compile();
    if (FDest.empty() || FDoubles.empty()) return false;
    for (const TDestLevel& map : FDest)
        if (map.Up) return false;

    TStorageSelect selects;
    std::vector<int32_t> dimensionSelects;
    // One select per mapped level, with dimensionSelects parallel to FDest. Source levels left out
    // of the selects are folded by the consolidation.
    for (const TDestLevel& map : FDest) {
        TSelect select;
        select.Kind = TSelectKind::skDimension;
        select.StorageIndex = map.Source;
        select.Dimension = FDestination->Dimension(map.Destination).Number;
        select.Conversion = map.Down;
        dimensionSelects.push_back(selects.AddSelect(std::move(select)).Index);
    }
    // One sum per source Double the pairs read, and the number of source records behind each row.
    std::vector<std::pair<int32_t, int32_t>> sums;
    for (const TLinkField& pair : FDoubles) {
        if (pair.Source < 0 || pair.Source >= FSource->DoublesCount()) continue;
        // Pairs that read the same source Double share one sum: 0 to 1 and 0 to 2 add a single
        // select, and Additions later spreads its value over both destinations.
        if (std::any_of(sums.begin(), sums.end(), [&](const auto& sum) { return sum.first == pair.Source; })) continue;
        TSelect select;
        select.Kind = TSelectKind::skDouble;
        select.StorageIndex = pair.Source;
        // The consolidation gives selects of one name and kind one result field: each sum is named
        // after its own source Double, so no two of them share a field.
        select.Name = FSource->Doubles()[static_cast<size_t>(pair.Source)].Name;
        select.ValueCalc = TValueCalc::vcSum;
        sums.emplace_back(pair.Source, selects.AddSelect(std::move(select)).Index);
    }
    if (sums.empty()) return false;
    // The count needs some Double to refer to; the first summed one serves, and the check above
    // ensures that there is one.
    TSelect counter;
    counter.Kind = TSelectKind::skDouble;
    counter.StorageIndex = sums.front().first;
    counter.ValueCalc = TValueCalc::vcCount;
    const int32_t countSelect = selects.AddSelect(std::move(counter)).Index;

    TStorageItemsFilter filter(FSource->DimensionsCount());
    for (const TFixedLevel& fixed : FFixed) {
        // A fixed item that did not load lets nothing through.
        if (fixed.Item < 0) return true;
        filter.SetItems(fixed.Level, {fixed.Item}, false);
    }
    // The plan points at the local filter and selects, so both must live until the consolidation
    // has run.
    TConsolidationPlan plan;
    plan.Storage = FSource;
    plan.ItemsFilter = FFixed.empty() ? nullptr : &filter;
    plan.Selects = &selects;
    plan.Parallel = true;
    plan.Threads = CommandHost().ServerFacts().DataServiceMaxThreadsPerQuery;
    plan.Stop = &FSource->Database().CommandLock().StopRequestedFlag();
    // The sizes are those of the destination's dimensions, because the selects convert source
    // items into destination items.
    for (const TDestLevel& map : FDest) {
        const TDimension* dimension = LevelDimension(*FDestination, map.Destination);
        if (dimension)
            plan.DimensionSizes.push_back(
                {dimension->Number(), static_cast<int32_t>(dimension->Items().Count()), dimension->LastItemNumber()});
    }
    TConsolidationStorage result;
    // A database stopping ends the fill; what was not pushed stays out, as in an interrupted walk.
    if (!result.ConsolidateRecords(plan)) return true;

    TStorageValue change;
    // Sized to all source Doubles because Additions looks values up by source index. Entries
    // without a sum stay 0 and are read by no pair.
    change.Doubles.assign(static_cast<size_t>(FSource->DoublesCount()), 0.0);
    for (uint32_t record = 0; record < static_cast<uint32_t>(result.Count()); ++record) {
        const int32_t* items = result.Items(record);
        bool valid = true;
        if (FDerivation)
            std::fill(FDestItems.begin(), FDestItems.end(), -1);
        else
            std::fill(FDestMatch.begin(), FDestMatch.end(), TLinkLevelMatch{});
        for (size_t index = 0; index < FDest.size(); ++index) {
            // The consolidation places its columns by its own order, so the position comes from
            // the select's NewStorageIndex and not from the source level.
            const int32_t item = items[selects[dimensionSelects[index]].NewStorageIndex];
            // A source item that does not convert drops its records, as a push does.
            if (item < 0) {
                valid = false;
                break;
            }
            const auto destination = static_cast<size_t>(FDest[index].Destination);
            if (FDerivation)
                FDestItems[destination] = item;
            else
                FDestMatch[destination].Item = item;
        }
        if (!valid) continue;
        for (const auto& [source, select] : sums)
            change.Doubles[static_cast<size_t>(source)] = result.DoubleValue(record, selects[select].NewStorageIndex);
        if (FDerivation) {
            if (std::find(FDestItems.begin(), FDestItems.end(), -1) != FDestItems.end()) continue;
            // The count takes the place of the mark of a single push. Three source records with 2,
            // 3 and 5 that fall on one destination record arrive as one change of 10 with a count
            // of 3.
            const auto count = static_cast<int32_t>(result.DoubleValue(record, selects[countSelect].NewStorageIndex));
            FDestination->SetSourceValue(*this, FDestItems, change, count);
        } else {
            FDestination->UpdateSourceValue(*this, FDestMatch, change);
        }
    }
    return true;
}

// Works against the direction of SourceValue: it starts from one destination record and describes,
// level by level, which source records belong to it.
void TLink::DestinationValue(TTableStorage& destination, std::span<const int32_t> items, TRecordRef record) {
    // A call for a storage other than this link's destination is ignored.
    if (!FSource || &destination != FDestination) return;
    try {
        if (Stale()) Compile();
        std::fill(FSourceMatch.begin(), FSourceMatch.end(), TLinkLevelMatch{});
        // A fixed entry whose item did not load matches no source record.
        for (const TFixedLevel& fixed : FFixed)
            FSourceMatch[static_cast<size_t>(fixed.Level)].Item =
                fixed.Item >= 0 ? fixed.Item : std::numeric_limits<int32_t>::max();
        for (const TDestLevel& map : FDest) {
            TLinkLevelMatch& match = FSourceMatch[static_cast<size_t>(map.Source)];
            match.Item = items[static_cast<size_t>(map.Destination)];
            // The roles of the conversions are reversed here. For a month source, Up turns the
            // destination's day into the month to look for; for a day source, the match holds the
            // month and Down converts each source day for the comparison.
            if (map.Up) {
                match.Item = map.Up->Convert(match.Item);
                // A destination item of no source item is fed by nothing.
                if (match.Item < 0) match.Item = std::numeric_limits<int32_t>::max();
            } else if (map.Down) {
                match.Conversion = map.Down;
            }
        }
        FSource->UpdateDestinationValue(*this, FSourceMatch, destination, record);
    } catch (const std::exception& error) {
        LogDropped("DestinationValue", error);
    }
}

// A derivation empties the whole destination storage, while any other link has only its own values
// cleared. Failures are logged and not passed on.
void TLink::ClearDestination() {
    if (!FDestination) return;
    try {
        if (FDerivation)
            FDestination->Clear();
        else
            FDestination->ClearDestinationValue(*this);
    } catch (const std::exception& error) {
        LogDropped("ClearDestination", error);
    }
}

// ---- Answers -------------------------------------------------------------------------------

void TLink::WriteRecord(TCommandAnswer& answer) const {
    // The number and order of fields are fixed: a missing table writes an empty string, so later
    // fields keep their place.
    answer.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) answer.WriteString(Caption(i));
    answer.WriteString(FSource && FSource->Table() ? TStringView(FSource->Table()->Name()) : TStringView());
    answer.WriteString(FDestination && FDestination->Table() ? TStringView(FDestination->Table()->Name())
                                                             : TStringView());
    answer.WriteInteger(DoublesCount());
    answer.WriteBoolean(FDerivation);
}

void TLink::ShowLink(TCommandAnswer& answer) const {
    answer.WriteFieldsPart();
    answer.InitRecords();
    WriteRecord(answer);
    answer.EndRecords(1);
}

// Writes four strings per row: first one row for each source level, then one for each pair. An
// unmapped level has an empty destination.
void TLink::ShowLinkFields(TCommandAnswer& answer) const {
    answer.WriteFieldsPart();
    answer.InitRecords();
    int32_t records = 0;
    for (int32_t level = 0; level < DimensionsCount(); ++level) {
        const TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
        const TDimension* dimension = FSource ? LevelDimension(*FSource, level) : nullptr;
        TString destination;
        if (entry.Kind == TLinkKind::lkDest && FDestination) {
            const TDimension* target = LevelDimension(*FDestination, entry.Destination);
            if (target) destination = target->Name();
        } else if (entry.Kind == TLinkKind::lkFixed) {
            destination = u"<Fixed>";
        } else if (entry.Kind == TLinkKind::lkSum) {
            destination = u"<Sum>";
        }
        answer.WriteString(u"Dimension");
        answer.WriteString(dimension ? TStringView(dimension->Name()) : TStringView());
        answer.WriteString(destination);
        answer.WriteString(entry.Kind == TLinkKind::lkFixed && entry.Fixed ? TStringView(entry.Fixed->Name())
                                                                           : TStringView());
        ++records;
    }
    // Pair indexes are used directly here, so they must lie within the tables' Doubles, as
    // LoadFile demands of the pairs it reads.
    for (const TLinkField& pair : FDoubles) {
        answer.WriteString(u"Double");
        answer.WriteString(FSource ? TStringView(FSource->Doubles()[static_cast<size_t>(pair.Source)].Name)
                                   : TStringView());
        answer.WriteString(FDestination
                               ? TStringView(FDestination->Doubles()[static_cast<size_t>(pair.Destination)].Name)
                               : TStringView());
        // Fills the place of the fixed item's name, so that Double rows have as many fields as
        // dimension rows.
        answer.WriteString(TStringView());
        ++records;
    }
    answer.EndRecords(records);
}

// ---- Files ---------------------------------------------------------------------------------

bool TLink::SaveFile(THttpCommandStrings& output) const {
    const TString folder = FSource ? FSource->Database().DatabaseDirectory() + u"/Links" : TString();
    return SaveCaptionedFile(output, ObjectFileName(folder, Number(), u"temp"), *this, [&](TFileWriter& writer) {
        // Tables has to come first, since LoadFile rejects Dimensions and Doubles until it knows
        // the tables. The numbers come from SetTables; without that call 0 is written.
        writer.WriteString(u"Tables");
        writer.WriteInteger(FLoadedSource ? FLoadedSource->Number() : 0);
        writer.WriteInteger(FLoadedDestination ? FLoadedDestination->Number() : 0);
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(DimensionsCount());
        for (const TLinkDimension& entry : FDimensions) {
            writer.WriteString(LinkKindToText(entry.Kind));
            // The order kind, fixed item, destination is the order LoadFile reads, and -1 stands
            // for no fixed item.
            writer.WriteInteger(entry.Fixed ? entry.Fixed->Number() : -1);
            writer.WriteInteger(entry.Destination);
        }
        writer.WriteString(u"Doubles");
        writer.WriteInteger(DoublesCount());
        for (const TLinkField& pair : FDoubles) {
            writer.WriteInteger(pair.Source);
            writer.WriteInteger(pair.Destination);
        }
        writer.WriteString(u"Derivation");
        writer.WriteBoolean(FDerivation);
    });
}

// Sets the table pointers only; the storages that the pushes use come from Init or LoadFile.
void TLink::SetTables(TTable& source, TTable& destination) {
    FLoadedSource = &source;
    FLoadedDestination = &destination;
}

// Every value is checked against the tables it names, so a damaged file fails the load instead of
// leaving a link that indexes past a table's levels or fields.
bool TLink::LoadFile(THttpCommandStrings& output, TStringView directory,
                     const std::function<TTable*(int32_t)>& findTable, bool& missing) {
    const TString path = ObjectFileName(TString(directory) + u"/Links", Number(), u"tdat");
    missing = !FileSystem().FileExists(path);
    if (missing) return true;
    bool tables = false;
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section == u"Tables") {
            int32_t source = 0, destination = 0;
            if (!reader.ReadInteger(source) || !reader.ReadInteger(destination)) return false;
            // Both numbers are checked before either table is dereferenced below.
            for (const int32_t number : {source, destination})
                if (!findTable(number)) {
                    reader.Fail(u"Number not found. Link=" + IntToStr(number));
                    return false;
                }
            SetTables(*findTable(source), *findTable(destination));
            // The storages are set directly and not through Init, which would replace the stored
            // mapping with a matched one.
            FSource = &FLoadedSource->Storage();
            FDestination = &FLoadedDestination->Storage();
            tables = true;
        } else if (section == u"Dimensions") {
            if (!tables) {
                reader.Fail(u"Dimensions before Tables.");
                return false;
            }
            int32_t count = 0;
            if (!reader.ReadInteger(count)) return false;
            // FDimensions is indexed by source level throughout, so its length has to equal the
            // source's level count.
            if (count != FSource->DimensionsCount()) {
                reader.Fail(u"Dimension count differs from the source table's.");
                return false;
            }
            FDimensions.assign(static_cast<size_t>(count), TLinkDimension{});
            for (int32_t level = 0; level < count; ++level) {
                TString kind;
                int32_t fixed = 0, destination = 0;
                if (!reader.ReadString(kind) || !reader.ReadInteger(fixed) || !reader.ReadInteger(destination))
                    return false;
                TLinkDimension& entry = FDimensions[static_cast<size_t>(level)];
                entry.Kind = TextToLinkKind(kind);
                entry.Destination = destination;
                // Only lkDest uses the destination as an index, so other kinds may carry -1.
                if (entry.Kind == TLinkKind::lkDest &&
                    (destination < 0 || destination >= FDestination->DimensionsCount())) {
                    reader.Fail(u"Destination outside the destination table's dimensions.");
                    return false;
                }
                if (fixed != -1) {
                    const TDimension* dimension = LevelDimension(*FSource, level);
                    // An item that is no longer found leaves null while the kind stays lkFixed.
                    // Compile turns that into item -1, so the link lets nothing through instead of
                    // losing its restriction.
                    entry.Fixed = dimension ? dimension->Items().FindItem(fixed) : nullptr;
                }
            }
        } else if (section == u"Doubles") {
            if (!tables) {
                reader.Fail(u"Doubles before Tables.");
                return false;
            }
            int32_t count = 0;
            if (!reader.ReadInteger(count) || count < 0) return false;
            FDoubles.clear();
            for (int32_t i = 0; i < count; ++i) {
                TLinkField pair;
                if (!reader.ReadInteger(pair.Source) || !reader.ReadInteger(pair.Destination)) return false;
                if (pair.Source < 0 || pair.Source >= FSource->DoublesCount() || pair.Destination < 0 ||
                    pair.Destination >= FDestination->DoublesCount()) {
                    reader.Fail(u"Field index outside the table's Doubles.");
                    return false;
                }
                FDoubles.push_back(pair);
            }
        } else if (section == u"Derivation") {
            if (!reader.ReadBoolean(FDerivation)) return false;
        }
        // A section with an unknown name reads nothing and does not fail the load by itself.
        return !reader.Failed();
    });
}

}  // namespace molvex

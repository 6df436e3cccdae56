/*
 * Turns the lines of a query request into a consolidation, runs it and writes the answer. Read
 * collects the request into options, Parse turns those into selects and sort keys held by the
 * planner, and one of the two Consolidate methods binds the sort, builds a plan, lets the result
 * storage run it and hands the rows to the writer. Parse therefore comes first, and the planner
 * must stay alive during the run because the plan points into it. A refusal is written to the
 * command's output and reported as false.
 */
#include "model/tables/ConsolidationPlanner.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/HttpCommandParameter.h"
#include "foundation/Find.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/ConsolidationWriter.h"
#include "model/tables/SelectPlanner.h"
#include "model/tables/StorageDimensions.h"
#include "storage/ConsolidationStorage.h"

namespace molvex {

namespace {

// One request parameter that adds a column. Parse uses the calculation for fields and groups only;
// for the other kinds the kind alone decides.
struct TSelectParameterName {
    const char16_t* Name;
    TSelectParameterKind Kind;
    TValueCalc ValueCalc;
};

// Read takes the first row that matches a line. Whole keys are compared, so "CountItems" is not
// caught by the "Count" row above it.
constexpr TSelectParameterName kSelectParameters[] = {
    {u"Dimension", TSelectParameterKind::spDimension, TValueCalc::vcSet},
    {u"TotalDimension", TSelectParameterKind::spTotalDimension, TValueCalc::vcSet},
    {u"Average", TSelectParameterKind::spField, TValueCalc::vcAverage},
    {u"Count", TSelectParameterKind::spField, TValueCalc::vcCount},
    {u"CountItems", TSelectParameterKind::spField, TValueCalc::vcCountItems},
    {u"Max", TSelectParameterKind::spField, TValueCalc::vcMax},
    {u"Min", TSelectParameterKind::spField, TValueCalc::vcMin},
    {u"Sum", TSelectParameterKind::spField, TValueCalc::vcSum},
    {u"GroupAverage", TSelectParameterKind::spGroup, TValueCalc::vcAverage},
    {u"GroupCount", TSelectParameterKind::spGroup, TValueCalc::vcCount},
    {u"GroupCountItems", TSelectParameterKind::spGroup, TValueCalc::vcCountItems},
    {u"GroupMax", TSelectParameterKind::spGroup, TValueCalc::vcMax},
    {u"GroupMin", TSelectParameterKind::spGroup, TValueCalc::vcMin},
    {u"GroupSum", TSelectParameterKind::spGroup, TValueCalc::vcSum},
    {u"CalcDouble", TSelectParameterKind::spCalcDouble, TValueCalc::vcScript},
    {u"CalcString", TSelectParameterKind::spCalcString, TValueCalc::vcScript},
};

// Matches a line's key with the full name or the short name of a parameter. The key is expected in
// upper-case form already, as only the names are converted here.
bool Names(TStringView lineKey, TStringView name) {
    if (lineKey == StrUpperAlnum(name)) return true;
    const TString shortName = ParameterShortName(name);
    // Without the check for an empty short name, a line with an empty key would match a parameter
    // that has none.
    return !shortName.empty() && lineKey == StrUpperAlnum(shortName);
}

// A switch of the request: on only for "TRUE" (the word the command core makes of every Boolean
// word), its default when not given.
bool Switch(const TDataCommand& command, TStringView name, bool absent) {
    // A value that is given but is not "TRUE" switches off, even where the default is on.
    return command.Given(name) ? StrUpperTrim(command.Text(name)) == u"TRUE" : absent;
}

}  // namespace

TConsolidationOptions TConsolidationOptions::Read(const TDataCommand& command) {
    TConsolidationOptions options;
    // The columns keep the order of their lines across parameters of different names, which the
    // typed readers (one name at a time) cannot give.
    const THttpCommandStrings& input = command.Input();
    // Starts at 1, so the first line of the input is not taken as a sort or a column.
    for (size_t line = 1; line < input.Count(); ++line) {
        const TString key = StrKeyName(input[line]);
        // Sort lines go into a list of their own and do not affect the column order; their order
        // among themselves is kept.
        if (Names(key, u"Sort")) {
            options.Sorts.push_back(StrValuePart(input[line]));
            continue;
        }
        // A line that matches no row is passed over without an error here. The break below keeps
        // one line from adding two columns.
        for (const TSelectParameterName& parameter : kSelectParameters) {
            if (!Names(key, parameter.Name)) continue;
            options.Selects.push_back({parameter.Kind, parameter.ValueCalc, StrValuePart(input[line])});
            break;
        }
    }
    if (command.Given(u"MaxRecords")) options.MaxRecords = command.Integer(u"MaxRecords");
    options.Nulls = Switch(command, u"Nulls", true);
    options.AddName = Switch(command, u"AddName", true);
    options.NameWhenEmpty = Switch(command, u"NameWhenEmpty", true);
    options.Parallel = Switch(command, u"Parallel", true);
    // The reverse of Switch: only "FALSE" turns this off, and any other given word leaves it on.
    options.NullFactor = !command.Given(u"NullFactor") || StrUpperTrim(command.Text(u"NullFactor")) != u"FALSE";
    options.GroupsToFilters = Switch(command, u"GroupsToFilters", false);
    options.Find = command.Text(u"Find");
    // Comes from the server's settings, not from the request.
    options.Threads = CommandHost().ServerFacts().DataServiceMaxThreadsPerQuery;
    return options;
}

// Handles the selects in request order and stops at the first one refused; what was added before
// it stays in FSelects, so a planner that returned false should not be run.
bool TConsolidationPlanner::Parse(TDataCommand& command, const TConsolidationOptions& options,
                                  TItemsFilterPlanner* filter) {
    FOptions = options;
    FFilter = filter;
    // Works directly on the planner's members, so the selects remain after this local object is
    // gone.
    TSelectPlanner selects(FLevels, FDimensions, FConversions, FSelects, filter);
    for (const TSelectParameter& parameter : options.Selects) {
        bool done = true;
        switch (parameter.Kind) {
            case TSelectParameterKind::spDimension:
            case TSelectParameterKind::spTotalDimension:
                done = selects.AddDimension(command, parameter.Text,
                                            parameter.Kind == TSelectParameterKind::spTotalDimension);
                break;
            case TSelectParameterKind::spField:
                done = selects.AddField(command, parameter.Text, parameter.ValueCalc);
                break;
            case TSelectParameterKind::spGroup:
                // The null factor and the groups-to-filters switch are passed for groups only.
                done = selects.AddGroup(command, parameter.Text, parameter.ValueCalc, options.NullFactor,
                                        options.GroupsToFilters);
                break;
            case TSelectParameterKind::spCalcDouble:
            case TSelectParameterKind::spCalcString:
                done = selects.AddCalc(command, parameter.Text, parameter.Kind == TSelectParameterKind::spCalcDouble);
                break;
        }
        if (!done) return false;
    }
    // Sort keys are stored by caption here and matched with the selects later by Bind, because
    // ConsolidateItemsToOutput can still add selects in between.
    for (const TString& sort : options.Sorts)
        if (!AddSort(command, sort)) return false;
    return true;
}

bool TConsolidationPlanner::CreateDateGroups(TDataCommand& command) {
    // A new select planner over the same members continues with the selects and the filter that
    // Parse left, so Parse must have run before.
    return TSelectPlanner(FLevels, FDimensions, FConversions, FSelects, FFilter).CreateDateGroups(command);
}

// Accepts the full word or its short forms in either case: " desc " is read as descending. On an
// unknown or empty word the order is left unchanged and the trimmed, upper-case word is reported.
bool TConsolidationPlanner::ParseSortOrder(TDataCommand& command, TStringView text, TOrder& order) {
    const TString word = StrUpperTrim(text);
    if (word == u"ASCENDING" || word == u"ASC" || word == u"A") {
        order = TOrder::orAscending;
    } else if (word == u"DESCENDING" || word == u"DESC" || word == u"D") {
        order = TOrder::orDescending;
    } else {
        command.Output().Error(u"Invalid order.");
        command.Output().Value(u"Order", word);
        return false;
    }
    return true;
}

// One Sort line may hold several entries, each a caption with an optional order. Entries before a
// refused one are already in FSort.
bool TConsolidationPlanner::AddSort(TDataCommand& command, TStringView text) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.empty() || parts.size() > 2) {
            command.Output().Error(u"Invalid sort.");
            return false;
        }
        const TString caption = StrTrim(parts[0]);
        if (caption.empty()) {
            command.Output().Error(u"Sort is empty.");
            return false;
        }
        // FSort grows over all Sort lines, so a caption repeated on another line is refused as
        // well as one repeated within the same line.
        for (const TConsolidationSort::TSort& key : FSort.List()) {
            if (!StrSame(key.Caption, caption)) continue;
            command.Output().Error(u"Sort is not unique.");
            command.Output().Value(u"Sort", caption);
            return false;
        }
        // Stands when the entry has a caption only.
        TOrder order = TOrder::orAscending;
        if (parts.size() == 2 && !ParseSortOrder(command, parts[1], order)) return false;
        FSort.Add(caption, order);
    }
    return true;
}

// Returns false so that both callers can report the stop and leave in one statement.
bool TConsolidationPlanner::Stopped(TDataCommand& command) {
    command.Output().Error(u"Database stopped.");
    return false;
}

// The plan holds pointers to the selects, the filters, the storage and the stop flag, not copies,
// so it is meant for immediate use. Build it only when the selects are complete, since the
// dimension sizes are taken from them here.
TConsolidationPlan TConsolidationPlanner::Plan(const TStorageItemsFilter* itemsFilter,
                                               const TStorageFieldsFilter* fieldsFilter) {
    TConsolidationPlan plan;
    plan.Storage = &FLevels.Storage();
    plan.ItemsFilter = itemsFilter;
    plan.FieldsFilter = fieldsFilter;
    plan.Selects = &FSelects;
    plan.Parallel = FOptions.Parallel;
    plan.Threads = FOptions.Threads;
    plan.ParallelRecords = FOptions.ParallelRecords;
    // A stop of the database (an unload, the server's stop) ends a long walk instead of waiting for it.
    plan.Stop = &FDimensions.Database()->CommandLock().StopRequestedFlag();
    // Only dimension selects get a size entry, in select order; one whose dimension cannot be
    // found is left out.
    for (const TSelect& select : FSelects.List()) {
        if (select.Kind != TSelectKind::skDimension) continue;
        const auto* dimension = static_cast<const TDimension*>(FDimensions.FindIdentifier(select.Dimension));
        if (dimension == nullptr) continue;
        plan.DimensionSizes.push_back(
            {select.Dimension, static_cast<int32_t>(dimension->Items().Count()), dimension->LastItemNumber()});
    }
    return plan;
}

bool TConsolidationPlanner::ConsolidateRecordsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                                       const TStorageItemsFilter* itemsFilter,
                                                       const TStorageFieldsFilter* fieldsFilter) {
    // Records need at least one column named in the request, while ConsolidateItemsToOutput
    // creates the dimensions itself.
    if (FSelects.Count() == 0) {
        command.Output().Error(u"No dimension or calculation set.");
        return false;
    }
    TString missing;
    // Done before the run, so an unknown sort field is refused without walking the storage first.
    if (!FSort.Bind(FSelects, missing)) {
        command.Output().Error(u"Field not found.");
        command.Output().Value(u"Field", missing);
        return false;
    }
    // A false result is reported as a stop of the database.
    if (!result.ConsolidateRecords(Plan(itemsFilter, fieldsFilter))) return Stopped(command);
    if (result.Parallel()) command.Statistic().Value(u"Parallel", u"True");
    const TConsolidationWriter writer(FDimensions, FSelects, FOptions.AddName, FOptions.NameWhenEmpty);
    // The order matters: the items are ranked for the sort before LoadRows puts the rows in that
    // order, and the writer needs the loaded rows.
    writer.RankItems(FSort, result);
    result.LoadRows(&FSort, nullptr);
    writer.Write(command, result, FOptions.MaxRecords, FOptions.Nulls);
    return true;
}

bool TConsolidationPlanner::ConsolidateItemsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                                     const TStorageItemsFilter* itemsFilter) {
    // Comes before Bind and Plan, because both work from the complete list of selects: a sort may
    // name a dimension that is added only here.
    TSelectPlanner(FLevels, FDimensions, FConversions, FSelects).CreateAllDimensions();
    TString missing;
    if (!FSort.Bind(FSelects, missing)) {
        command.Output().Error(u"Field not found.");
        command.Output().Value(u"Field", missing);
        return false;
    }
    // The items of the last named dimension that FIND matches, once, instead of a text per record.
    TFind find;
    find.SetFind(FOptions.Find);
    TItemBits found;
    const auto* last = static_cast<const TDimension*>(FDimensions.FindIdentifier(FSelects.LastDimension()));
    // Without a find text or a last dimension no restriction is passed on, which differs from a
    // search that matches nothing.
    const bool finding = find.Kind() != TFindKind::fiNone && last != nullptr;
    if (finding) {
        std::vector<int32_t> numbers;
        const TItemList& items = last->Items();
        for (size_t index = 0; index < items.Count(); ++index)
            if (items.Item(index).CheckFind(&find)) numbers.push_back(items.Item(index).Number());
        // FromSorted needs ascending numbers, and the items are visited in list order, which need
        // not be number order: matches 7, 2, 5 become 2, 5, 7.
        std::sort(numbers.begin(), numbers.end());
        found = TItemBits::FromSorted(numbers);
    }
    // A null pointer means no FIND restriction. A search without matches passes an empty set
    // instead, so the two cases stay distinct.
    if (!result.ConsolidateItems(Plan(itemsFilter, nullptr), finding ? &found : nullptr)) return Stopped(command);
    const TConsolidationWriter writer(FDimensions, FSelects, FOptions.AddName, FOptions.NameWhenEmpty);
    writer.RankItems(FSort, result);
    result.LoadRows(&FSort, nullptr);
    // Nulls are passed as true whatever the request's Nulls switch says; that switch counts only
    // for records.
    writer.Write(command, result, FOptions.MaxRecords, true);
    return true;
}

}  // namespace molvex

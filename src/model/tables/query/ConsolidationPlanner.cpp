/*
 * Turns the lines of a request into selects, sort keys and filters, hands them to the storage
 * engine as one plan and writes the result as the command's answer. Apply reads the lines,
 * CreateDateGroups may follow, and then one of the two ToOutput methods binds the sort,
 * consolidates, ranks the items, loads the rows and writes them. The selects, sort keys and
 * conversion arrays are members that these steps share. A step that fails writes its error to the
 * output and returns false, which ends the sequence.
 */
#include "model/tables/query/ConsolidationPlanner.h"

#include <algorithm>
#include <cstdint>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "foundation/Find.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/QueryVisual.h"
#include "model/tables/query/SelectPlanner.h"
#include "storage/ConsolidationStorage.h"

namespace molvex {

TConsolidationOptions TConsolidationOptions::Of(const TRecordSwitches& switches) {
    return {switches, CommandHost().ServerFacts().DataServiceMaxThreadsPerQuery};
}

int32_t TConsolidationOptions::MaxRecords() const {
    const int64_t records = Switches.MaxRecords;
    // A plain cast would wrap: 4294967297 would become a limit of 1 record. Such a number gives 0
    // instead, which the writer takes as no limit.
    return records < INT32_MIN || records > INT32_MAX ? 0 : static_cast<int32_t>(records);
}

bool TConsolidationPlanner::Add(TDataCommand& command, const TRecordParameter& parameter) {
    // A sort caption is not looked up among the columns here, because its column may come in a
    // later line; Bind does that once the whole request is read.
    if (parameter.Option == TRecordOption::roSort) return AddSort(parameter.Text, command.Output());
    // The select planner lives for this one call only. What it gathers stays in the members it is
    // given, so each line adds to the columns of the lines before it.
    return TSelectPlanner(FLevels, FDimensions, FConversions, FSelects, FFilter)
        .AllowCalculated(FCalculated)
        .Add(command, parameter, FOptions.Switches);
}

bool TConsolidationPlanner::AddValue(TDataCommand& command, const TRecordParameter& parameter) {
    if (parameter.Option == TRecordOption::roSort || parameter.Select == TSelectParameterKind::spDimension ||
        parameter.Select == TSelectParameterKind::spTotalDimension)
        return true;
    // Sorts and dimensions were answered with true above: they count as handled and the request
    // goes on. False would end it at that line with no error written.
    return Add(command, parameter);
}

bool TConsolidationPlanner::Apply(const TTable& table, const TRecordRequest& request, TRecordSelection& selection,
                                  TDataCommand& command, bool valuesOnly) {
    // Kept for ConsolidateRecordsToOutput, which passes it to ParseVisual for the table
    // calculation; it stays nullptr when Apply was not called.
    FTable = &table;
    return request.Apply(&table, &selection, {0, request.Switches.NullFactor, true}, command.Output(),
                         [&](const TRecordParameter& parameter) {
                             return valuesOnly ? AddValue(command, parameter) : Add(command, parameter);
                         });
}

bool TConsolidationPlanner::CreateDateGroups(THttpCommandStrings& output) {
    return TSelectPlanner(FLevels, FDimensions, FConversions, FSelects, FFilter).CreateDateGroups(output);
}

bool TConsolidationPlanner::ParseSortOrder(TStringView text, TOrder& order, THttpCommandStrings& output) {
    // Trimmed and in upper case, so " desc " is read as DESC. An unknown word leaves order as it
    // was, and the error shows the word in this form.
    const TString word = StrUpperTrim(text);
    if (word == u"ASCENDING" || word == u"ASC" || word == u"A") {
        order = TOrder::orAscending;
    } else if (word == u"DESCENDING" || word == u"DESC" || word == u"D") {
        order = TOrder::orDescending;
    } else {
        output.Error(u"Invalid order.");
        output.Value(u"Order", word);
        return false;
    }
    return true;
}

bool TConsolidationPlanner::AddSort(TStringView text, THttpCommandStrings& output) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.empty() || parts.size() > 2) {
            output.Error(u"Invalid sort.");
            return false;
        }
        const TString caption = StrTrim(parts[0]);
        if (caption.empty()) {
            output.Error(u"Sort is empty.");
            return false;
        }
        // FSort keeps its keys from call to call, so a caption is also refused when an earlier
        // SORT line named it. Keys added before the failing entry stay in the list.
        for (const TConsolidationSort::TSort& key : FSort.List()) {
            if (!StrSame(key.Caption, caption)) continue;
            output.Error(u"Sort is not unique.");
            output.Value(u"Sort", caption);
            return false;
        }
        // Set anew for each entry: after the parts Sales and D, an entry with the single part
        // Region is ascending again and does not inherit the descending order.
        TOrder order = TOrder::orAscending;
        if (parts.size() == 2 && !ParseSortOrder(parts[1], order, output)) return false;
        FSort.Add(caption, order);
    }
    return true;
}

bool TConsolidationPlanner::Stopped(THttpCommandStrings& output) {
    output.Error(u"Database stopped.");
    return false;
}

// The plan points to the selects, the stop flag and the caller's filters, so all of them must
// outlive the consolidation that runs it.
TConsolidationPlan TConsolidationPlanner::Plan(const TStorageItemsFilter* itemsFilter,
                                               const TStorageFieldsFilter* fieldsFilter) {
    TConsolidationPlan plan;
    plan.Storage = &FLevels.Storage();
    plan.ItemsFilter = itemsFilter;
    plan.FieldsFilter = fieldsFilter;
    plan.Selects = &FSelects;
    plan.Parallel = FOptions.Switches.Parallel;
    plan.Threads = FOptions.Threads;
    plan.ParallelRecords = FOptions.ParallelRecords;
    // A stop of the database (an unload, the server's stop) ends a long walk instead of waiting for it.
    plan.Stop = &FDimensions.Database()->CommandLock().StopRequestedFlag();
    for (const TSelect& select : FSelects.List()) {
        if (select.Kind != TSelectKind::skDimension) continue;
        const auto* dimension = static_cast<const TDimension*>(FDimensions.FindIdentifier(select.Dimension));
        // A dimension the list does not find gets no entry, so positions in DimensionSizes need
        // not match those of the selects; each entry carries its dimension's identifier instead.
        if (dimension == nullptr) continue;
        plan.DimensionSizes.push_back(
            {select.Dimension, static_cast<int32_t>(dimension->Items().Count()), dimension->LastItemNumber()});
    }
    return plan;
}

bool TConsolidationPlanner::ConsolidateRecordsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                                       const TStorageItemsFilter* itemsFilter,
                                                       const TStorageFieldsFilter* fieldsFilter) {
    if (FSelects.Count() == 0) {
        command.Output().Error(u"No dimension or calculation set.");
        return false;
    }
    TString missing;
    if (!FSort.Bind(FSelects, missing)) {
        command.Output().Error(u"Field not found.");
        command.Output().Value(u"Field", missing);
        return false;
    }
    TConsolidationWriter writer(FDimensions, FSelects, FOptions.Switches.AddName, FOptions.Switches.NameWhenEmpty);
    TQueryVisual visual(FSelects, writer);
    // Parsed before the walk over the records, so a bad visual line is answered without
    // consolidating anything.
    if (!ParseVisual(command, visual, FTable)) return false;
    LoadFilterDates(visual);
    if (!result.ConsolidateRecords(Plan(itemsFilter, fieldsFilter))) return Stopped(command.Output());
    if (result.Parallel()) command.Statistic().Value(u"Parallel", u"True");
    // Ranking needs the consolidated result, whose items it reads, and has to come before
    // LoadRows, which sorts by the ranks.
    writer.RankItems(FSort, result);
    // The groups may change any number or text column: a calculated sort key and the answer read
    // the rows as the visual left them.
    if (visual.HasGroups()) writer.SetVisual(&visual);
    visual.Visual().SetThreads(FOptions.Switches.Parallel ? FOptions.Threads : 1, FOptions.ParallelRecords);
    result.LoadRows(&FSort, visual.HasGroups() ? &visual : nullptr, FOptions.MaxRecords());
    // EndError answers true when there is an error. It is asked after LoadRows, which is given the
    // visual, and before Write, so that an error is not preceded by fields and records.
    if (visual.Visual().EndError(command.Output())) return false;
    writer.Write(command, result, FOptions.MaxRecords(), FOptions.Switches.Nulls);
    return true;
}

bool TConsolidationPlanner::ParseVisual(TDataCommand& command, TQueryVisual& visual, const TTable* table) {
    visual.SetCommand(command);
    return visual.Parse(TRecordRequest::VisualLines(command, table), command.Output());
}

void TConsolidationPlanner::LoadFilterDates(TQueryVisual& visual) const {
    // Without an items filter the visual is given no dates.
    if (FFilter != nullptr) visual.Visual().SetFilterDates(FFilter->FilterDates());
}

bool TConsolidationPlanner::ConsolidateItemsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                                     const TStorageItemsFilter* itemsFilter) {
    // Runs before Bind, so that a sort can also name a dimension column that is created only here.
    TSelectPlanner(FLevels, FDimensions, FConversions, FSelects).CreateAllDimensions();
    TString missing;
    if (!FSort.Bind(FSelects, missing)) {
        command.Output().Error(u"Field not found.");
        command.Output().Value(u"Field", missing);
        return false;
    }
    // The items of the last named dimension that FIND matches, once, instead of a text per record.
    TFind find;
    find.SetFind(FOptions.Switches.Find);
    TItemBits found;
    const auto* last = static_cast<const TDimension*>(FDimensions.FindIdentifier(FSelects.LastDimension()));
    // Whether a pattern applies is kept apart from what it matches: a pattern that matches no item
    // passes an empty set, while no pattern, or no dimension to search, passes nullptr and
    // restricts nothing.
    const bool finding = find.Kind() != TFindKind::fiNone && last != nullptr;
    if (finding) {
        std::vector<int32_t> numbers;
        const TItemList& items = last->Items();
        for (size_t index = 0; index < items.Count(); ++index)
            if (items.Item(index).CheckFind(&find)) numbers.push_back(items.Item(index).Number());
        // The items come in the order of the list, not of their numbers, and FromSorted needs them
        // ascending: 7, 2, 5 has to become 2, 5, 7.
        std::sort(numbers.begin(), numbers.end());
        found = TItemBits::FromSorted(numbers);
    }
    if (!result.ConsolidateItems(Plan(itemsFilter, nullptr), finding ? &found : nullptr))
        return Stopped(command.Output());
    const TConsolidationWriter writer(FDimensions, FSelects, FOptions.Switches.AddName,
                                      FOptions.Switches.NameWhenEmpty);
    writer.RankItems(FSort, result);
    // No visual takes part here, so the rows are sorted and written as the storage holds them.
    result.LoadRows(&FSort, nullptr, FOptions.MaxRecords());
    // The last argument turns off the test for empty rows, so a combination is listed whatever its
    // values are.
    writer.Write(command, result, FOptions.MaxRecords(), true);
    return true;
}

}  // namespace molvex

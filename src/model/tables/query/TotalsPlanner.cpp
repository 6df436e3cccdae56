/*
 * Answers a consolidation with total rows mixed into its record rows. Parse turns the layout words
 * into members, and ConsolidateRecordsWithTotalsToOutput then binds the sort, runs the planner's
 * plan, builds the totals from the resulting rows and walks both in one pass. Parse has to come
 * first for the request's layout to apply, since the walk and the texts read those members.
 * TotalText and WriteTotal fill a total row from its path of items, and TotalText relies on the
 * FTotalLevels table that is built just before the walk. Errors found up to the calculation step
 * are answered before the field list is written.
 */
#include "model/tables/query/TotalsPlanner.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/tables/query/ConsolidationPlanner.h"
#include "model/tables/query/ConsolidationWriter.h"
#include "model/tables/query/QueryVisual.h"
#include "storage/ConsolidationStorage.h"
#include "storage/ConsolidationTotals.h"
#include "storage/StorageSelect.h"

namespace molvex {

namespace {

// One accepted spelling and the value it stands for; several entries may share a value, which is
// how short forms work.
template <typename T>
struct TWord {
    const char16_t* Text;
    T Value;
};

// Text is compared after upper-casing, so entries must be in capitals: "bot" becomes "BOT" and
// gives gpBottom.
constexpr TWord<TGrandtotalPosition> kGrandtotalPositions[] = {
    {u"BOTTOM", TGrandtotalPosition::gpBottom}, {u"BOT", TGrandtotalPosition::gpBottom},
    {u"B", TGrandtotalPosition::gpBottom},      {u"NONE", TGrandtotalPosition::gpNone},
    {u"N", TGrandtotalPosition::gpNone},        {u"TOP", TGrandtotalPosition::gpTop},
    {u"T", TGrandtotalPosition::gpTop},
};
// There is no NONE here, unlike the grand total words, so that word is answered as an error for
// this option.
constexpr TWord<TTotalPosition> kTotalPositions[] = {
    {u"BOTTOM", TTotalPosition::tpBottom}, {u"BOT", TTotalPosition::tpBottom}, {u"B", TTotalPosition::tpBottom},
    {u"TOP", TTotalPosition::tpTop},       {u"T", TTotalPosition::tpTop},
};
constexpr TWord<TTotalTextFormat> kTotalTextFormats[] = {
    {u"ALL", TTotalTextFormat::tfAll},
    {u"ALLWITHDIMENSION", TTotalTextFormat::tfAllWithDimension},
    {u"ALLWITHDIM", TTotalTextFormat::tfAllWithDimension},
    {u"LAST", TTotalTextFormat::tfLast},
    {u"LASTWITHDIMENSION", TTotalTextFormat::tfLastWithDimension},
    {u"LASTWITHDIM", TTotalTextFormat::tfLastWithDimension},
};

// The words are matched exactly once upper-cased, as the command declares them; an unknown word
// answers the error with the word under name.
template <typename T, size_t N>
bool ParseWord(THttpCommandStrings& output, TStringView text, const TWord<T> (&words)[N], const char16_t* error,
               const char16_t* name, T& value) {
    const TString word = StrUpper(text);
    for (const TWord<T>& entry : words) {
        if (word != entry.Text) continue;
        value = entry.Value;
        return true;
    }
    // The value is written only on a match, so a failed parse leaves the caller's variable as it
    // was. The word goes back upper-cased, not as it was typed.
    output.Error(error);
    output.Value(name, word);
    return false;
}

}  // namespace

bool TTotalsPlanner::ParseGrandtotalPosition(THttpCommandStrings& output, TStringView text,
                                             TGrandtotalPosition& position) {
    return ParseWord(output, text, kGrandtotalPositions, u"Invalid grandtotal position.", u"GrandtotalPosition",
                     position);
}

bool TTotalsPlanner::ParseTotalPosition(THttpCommandStrings& output, TStringView text, TTotalPosition& position) {
    return ParseWord(output, text, kTotalPositions, u"Invalid total position.", u"TotalPosition", position);
}

bool TTotalsPlanner::ParseTotalTextFormat(THttpCommandStrings& output, TStringView text, TTotalTextFormat& format) {
    return ParseWord(output, text, kTotalTextFormats, u"Invalid total text format.", u"TotalTextFormat", format);
}

// Each step writes its member directly, so when a later word fails the earlier ones are already
// set. An empty option leaves its member alone: that is the default on a fresh planner, but the
// previous setting if Parse is called again on the same one.
bool TTotalsPlanner::Parse(THttpCommandStrings& output, const TRecordSwitches& options) {
    FTotalOnly = options.TotalOnly;
    if (!options.GrandtotalPosition.empty() &&
        !ParseGrandtotalPosition(output, options.GrandtotalPosition, FGrandtotalPosition))
        return false;
    if (!options.TotalPosition.empty() && !ParseTotalPosition(output, options.TotalPosition, FTotalPosition))
        return false;
    return options.TotalTextFormat.empty() || ParseTotalTextFormat(output, options.TotalTextFormat, FTotalTextFormat);
}

// The steps depend on each other: the sort must be bound to the selects before rows are loaded,
// the rows must be loaded before totals are built on them, and the totals must be sorted before
// they are walked. The caller owns the result storage, which has to stay filled until the last row
// is written because record rows are read from it during the walk.
bool TTotalsPlanner::ConsolidateRecordsWithTotalsToOutput(TDataCommand& command, TConsolidationStorage& result,
                                                          const TStorageItemsFilter* itemsFilter,
                                                          const TStorageFieldsFilter* fieldsFilter) {
    const TStorageSelect& selects = FPlanner.Selects();
    // Besides giving the user a clear error, this guarantees that selects[0], the fallback in
    // TotalText, exists.
    if (selects.Count() == 0) {
        command.Output().Error(u"No dimension, total-dimension or calculation set.");
        return false;
    }
    TString missing;
    // Bind fills in the sort caption it could not match to a column, and that caption is returned
    // to the user.
    if (!FPlanner.Sort().Bind(selects, missing)) {
        command.Output().Error(u"Field not found.");
        command.Output().Value(u"Field", missing);
        return false;
    }
    const TRecordSwitches& options = FPlanner.Options().Switches;
    TConsolidationWriter writer(FDimensions, selects, options.AddName, options.NameWhenEmpty);
    TQueryVisual visual(selects, writer, TVisualSource::vsTotalSelect);
    if (!TConsolidationPlanner::ParseVisual(command, visual, FPlanner.Table())) return false;
    FPlanner.LoadFilterDates(visual);
    if (!result.ConsolidateRecords(FPlanner.Plan(itemsFilter, fieldsFilter)))
        return TConsolidationPlanner::Stopped(command.Output());
    if (result.Parallel()) command.Statistic().Value(u"Parallel", u"True");
    writer.RankItems(FPlanner.Sort(), result);
    // The record rows and then the total rows are computed by the visual before either is sorted
    // on a calculated column, and both are written as it left them.
    TQueryVisual* running = visual.HasGroups() ? &visual : nullptr;
    // The record rows stand one level below the last total dimension's totals.
    visual.SetRecordRow(TVisualRow{static_cast<int32_t>(selects.TotalKindIndexes().size()) + 1, false, false});
    // The writer learns of the visual only when it has groups, the same condition under which
    // LoadRows and the totals receive it; otherwise all three work without one.
    if (running != nullptr) writer.SetVisual(running);
    result.LoadRows(&FPlanner.Sort(), running);

    TConsolidationTotals totals;
    totals.Load(result, selects, options.Nulls, FGrandtotalPosition != TGrandtotalPosition::gpNone, running);
    // Checked after both the record rows and the totals have been computed, so an error from
    // either is answered while no field or row has been written yet.
    if (visual.Visual().EndError(command.Output())) return false;
    totals.Sort(FPlanner.Sort());
    // Maps a select's Index to its position among the total dimensions. With total kinds {2, 0},
    // the dimension select of KindIndex 2 gets level 0, that of KindIndex 0 gets level 1, and
    // other selects stay at -1. The kind test matters because KindIndex alone does not tell a
    // dimension from a calculation.
    FTotalLevels.assign(static_cast<size_t>(selects.Count()), -1);
    const std::vector<int32_t>& totalKinds = selects.TotalKindIndexes();
    for (const TSelect& select : selects.List())
        for (size_t level = 0; level < totalKinds.size(); ++level)
            if (select.Kind == TSelectKind::skDimension && select.KindIndex == totalKinds[level])
                FTotalLevels[static_cast<size_t>(select.Index)] = static_cast<int32_t>(level);

    // These three fields come before the select columns, so both branches of the walk below must
    // write level, kind and text first, in this order.
    TConsolidationWriter::WriteFields(command, selects,
                                      {{u"TotalLevel", TFieldKind::fkInteger},
                                       {u"TotalKind", TFieldKind::fkString},
                                       {u"TotalText", TFieldKind::fkString}});
    command.InitRecords();
    // Without a grand total row every row moves one level up.
    const int32_t shift = FGrandtotalPosition == TGrandtotalPosition::gpNone ? 0 : 1;
    // Counts total and record rows together, for the Records figure.
    int32_t written = 0;
    // A record of kNoRecord marks a total row; otherwise the row is the given record and the total
    // number is not used.
    totals.Walk(FGrandtotalPosition, FTotalPosition, FTotalOnly, [&](int32_t total, uint32_t record) {
        if (record == kNoRecord) {
            command.WriteInteger(totals.Level(total) + shift);
            command.WriteString(u"Total");
            command.WriteString(TotalText(writer, totals, total));
            WriteTotal(command, writer, totals, total);
        } else {
            // Records stand one level below the deepest totals. With a LevelCount() of 2 and a
            // grand total they get 2 + 1 + 1 = 4, while totals of level 2 get 3; without the grand
            // total these are 3 and 2.
            command.WriteInteger(totals.LevelCount() + 1 + shift);
            command.WriteString(u"Record");
            // Records have no total text, but the column must still be filled to keep the later
            // values under their fields.
            command.WriteString(u"");
            writer.WriteValues(command, result, record);
        }
        ++written;
    });
    command.EndRecords(written);
    return true;
}

// Builds the text from the first items of the total's path, as many as its level. FTotalLevels
// must already match the current selects.
TString TTotalsPlanner::TotalText(const TConsolidationWriter& writer, const TConsolidationTotals& totals,
                                  int32_t total) const {
    const TStorageSelect& selects = FPlanner.Selects();
    const int32_t level = totals.Level(total);
    const std::vector<int32_t>& totalKinds = selects.TotalKindIndexes();
    // The select of each total dimension, in the order they were named.
    auto totalSelect = [&](int32_t path) -> const TSelect& {
        for (const TSelect& select : selects.List())
            if (FTotalLevels[static_cast<size_t>(select.Index)] == path) return select;
        // Reached only if no select carries this path position; it gives the lambda a valid
        // reference to return.
        return selects[0];
    };
    auto itemText = [&](int32_t path) { return writer.ItemText(totalSelect(path), totals.PathItem(total, path)); };
    // A path item whose text is empty counts as none where the format names dimensions.
    auto withDimension = [&](int32_t path) {
        const TString text = itemText(path);
        return text.empty() ? TString() : totalSelect(path).Name + u": " + text;
    };
    TString text;
    // A total of level 0 has no path items, so its text is empty. Returning here also keeps level
    // - 1 below from becoming negative.
    if (level == 0 || totalKinds.empty()) return text;
    switch (FTotalTextFormat) {
        // Empty item texts are still joined here: A, empty and B give "A, , B". Only a leading
        // empty text adds no comma, because nothing has been written before it.
        case TTotalTextFormat::tfAll:
            for (int32_t path = 0; path < level; ++path) {
                if (!text.empty()) text += u", ";
                text += itemText(path);
            }
            break;
        // Empty items are skipped together with their dimension name and comma, so Region North
        // and an empty Year give "Region: North".
        case TTotalTextFormat::tfAllWithDimension:
            for (int32_t path = 0; path < level; ++path) {
                const TString part = withDimension(path);
                if (part.empty()) continue;
                if (!text.empty()) text += u", ";
                text += part;
            }
            break;
        // The last path item is the one this total itself stands for; the items above it are left
        // out.
        case TTotalTextFormat::tfLast:
            text = itemText(level - 1);
            break;
        case TTotalTextFormat::tfLastWithDimension:
            text = withDimension(level - 1);
            break;
    }
    return text;
}

// Writes one value per select in list order, the order the fields were announced in, so every kind
// must write exactly one value.
void TTotalsPlanner::WriteTotal(TDataCommand& command, const TConsolidationWriter& writer,
                                const TConsolidationTotals& totals, int32_t total) const {
    // A total row shows the items of its path in their columns and leaves the other dimension
    // columns empty.
    const std::vector<int32_t> items = totals.RowItems(total);
    for (const TSelect& select : FPlanner.Selects().List()) {
        switch (select.Kind) {
            case TSelectKind::skDimension: {
                // KindIndex counts within the select's own kind, so it indexes the row's dimension
                // items here and the sums or texts in the cases below.
                const int32_t item = items[static_cast<size_t>(select.KindIndex)];
                command.WriteString(item != TConsolidationTotals::kNoItem ? writer.ItemText(select, item) : TString());
                break;
            }
            // The division is applied only on output, to the finished total: a total of 3000 with
            // a division of 1000 is written as 3.
            case TSelectKind::skDouble:
                command.WriteDouble(totals.Value(total, select.KindIndex) / select.Division);
                break;
            case TSelectKind::skString:
                command.WriteString(totals.Text(total, select.KindIndex));
                break;
        }
    }
}

}  // namespace molvex

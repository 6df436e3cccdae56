/*
 * Turns the text of column parameters into TSelect entries of one shared select list. Add picks
 * the reader by the parameter's kind; the reader splits the text, resolves each name to a storage
 * field or a dimension's level, and adds the finished select. The default columns depend on what
 * the list already holds, so they belong after the parameters. CreateDateGroups edits the selects
 * in place and widens FFilter, so it needs both the columns and the filter dates to be there.
 */
#include "model/tables/query/SelectPlanner.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/DateRangeItems.h"
#include "model/tables/query/ItemsFilterPlanner.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/Storage.h"
#include "storage/StorageSelect.h"

namespace molvex {

// True guarantees that parts[0] exists, which the callers then read as the name without a test of
// their own. With one or two parts the division is read from the text 1, so [Amount].[Total]
// counts as [Amount].[Total].[1].
bool TSelectPlanner::ParseFieldEntry(const TStringList& parts, double& division, THttpCommandStrings& output) {
    if (parts.empty() || parts.size() > 3) {
        output.Error(u"Invalid name.");
        return false;
    }
    return ParseDivision(output, parts.size() == 3 ? TStringView(parts[2]) : TStringView(u"1"), division);
}

bool TSelectPlanner::Add(TDataCommand& command, const TRecordParameter& parameter, const TRecordSwitches& switches) {
    using K = TSelectParameterKind;
    switch (parameter.Select) {
        case K::spNone:
            return true;
        case K::spDimension:
        case K::spTotalDimension:
            return AddDimension(parameter.Text, parameter.Select == K::spTotalDimension, command.Output());
        case K::spField:
            return AddField(parameter.Text, parameter.ValueCalc, command.Output());
        case K::spGroup:
            return AddGroup(command, parameter.Text, parameter.ValueCalc, switches.NullFactor,
                            switches.GroupsToFilters);
        case K::spCalcDouble:
        case K::spCalcString:
            return AddCalc(parameter.Text, parameter.Select == K::spCalcDouble, command.Output());
    }
    return true;
}

bool TSelectPlanner::AddDimension(TStringView text, bool total, THttpCommandStrings& output) {
    TIdentifierOutputArray entries;
    if (!FDimensions.ParseIdentifiersOutput(output, text, entries)) return false;
    for (const TIdentifierOutput& entry : entries)
        if (!AddDimension(static_cast<const TDimension&>(*entry.Identifier), entry.Caption, entry.Format, total,
                          output))
            return false;
    return true;
}

bool TSelectPlanner::AddDimension(const TDimension& dimension, TStringView caption, TStringView format, bool total,
                                  THttpCommandStrings& output) {
    int32_t level = -1;
    bool conversion = false;
    if (!FLevels.ParseDimension(dimension, level, conversion, output)) return false;
    TSelect select;
    select.Kind = TSelectKind::skDimension;
    select.StorageIndex = level;
    select.Name = dimension.Name();
    select.Caption = caption;
    select.Format = format;
    select.ValueCalc = TValueCalc::vcSet;
    select.Dimension = dimension.Number();
    // The select keeps a pointer into the conversion plan, so the plan must outlive the select
    // list. The conversion leads from the level's own dimension to the one asked for, in that
    // argument order.
    if (conversion) select.Conversion = &FConversions.Conversion(*FLevels.Dimension(level), dimension);
    select.Total = total;
    FSelects.AddSelect(std::move(select));
    FSelects.SetLastDimension(dimension.Number());
    return true;
}

// A CountItems column: the items of a dimension of the table it names; any other kind, or a name
// that is no such dimension, answers missing with Field=.
bool TSelectPlanner::BindCountedDimension(TStringView name, TValueCalc kind, double division, TStringView missing,
                                          TSelect& select, THttpCommandStrings& output) {
    TIdentifier* identifier = nullptr;
    int32_t index = -1;
    bool conversion = false;
    // ParseDimension writes its own error; this throwaway output swallows it, so that the caller's
    // missing text is the one answered.
    THttpCommandStrings unused;
    if (kind != TValueCalc::vcCountItems || !FDimensions.ParseIdentifier(name, identifier) ||
        !FLevels.ParseDimension(static_cast<const TDimension&>(*identifier), index, conversion, unused)) {
        output.Clear();
        output.Error(missing);
        output.Value(u"Field", name);
        return false;
    }
    const auto& dimension = static_cast<const TDimension&>(*identifier);
    // A count is a number, so the column is a Double, yet StorageIndex holds the level of the
    // counted dimension and not the index of a Double field. ValueCalc is not set here: both
    // callers have filled it before the call.
    select.Kind = TSelectKind::skDouble;
    select.StorageIndex = index;
    select.Name = dimension.Name();
    select.Division = division;
    select.Dimension = dimension.Number();
    if (conversion) select.Conversion = &FConversions.Conversion(*FLevels.Dimension(index), dimension);
    return true;
}

// Each entry makes one select. Under SUM, [Amount].[Total].[1000] is looked up as a Double, then
// as a String, so a name held by both gives the Double column, with caption Total and division
// 1000. A count skips both lookups and goes straight to the dimensions.
bool TSelectPlanner::AddField(TStringView text, TValueCalc kind, THttpCommandStrings& output) {
    const TStorage& storage = FLevels.Storage();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        double division = 1;
        if (!ParseFieldEntry(parts, division, output)) return false;
        const TString& name = parts[0];
        const TString caption = parts.size() > 1 ? parts[1] : TString();
        TSelect select;
        select.Caption = caption;
        select.ValueCalc = kind;
        int32_t index = -1;
        if (kind != TValueCalc::vcCountItems && (index = storage.FindDouble(name)) >= 0) {
            select.Kind = TSelectKind::skDouble;
            select.StorageIndex = index;
            select.Name = storage.Doubles()[static_cast<size_t>(index)].Name;
            select.Division = division;
        } else if (kind != TValueCalc::vcCountItems && (index = storage.FindString(name)) >= 0) {
            // A String select does not keep the division, though an unreadable one has already
            // failed the entry above.
            select.Kind = TSelectKind::skString;
            select.StorageIndex = index;
            select.Name = storage.Strings()[static_cast<size_t>(index)].Name;
        } else {
            // CountItems counts the items of a dimension of the table.
            const TStringView missing =
                kind == TValueCalc::vcCountItems ? u"Dimension not in table." : u"Field not in table.";
            if (!BindCountedDimension(name, kind, division, missing, select, output)) return false;
        }
        // The fallback is the name as the storage or dimension holds it, not as the request
        // spelled it, so it must wait until the lookup has set Name.
        if (select.Caption.empty()) select.Caption = select.Name;
        FSelects.AddSelect(std::move(select));
    }
    return true;
}

// Builds a single select from the whole text: entry 0 is the field, entry 1 the date rule, and the
// entries from 2 on are the group items. The field name is looked up last, so a bad date rule or
// item is reported before an unknown field.
bool TSelectPlanner::AddGroup(TDataCommand& command, TStringView text, TValueCalc kind, bool nullFactor,
                              bool groupsToFilters) {
    const TStorage& storage = FLevels.Storage();
    THttpCommandStrings& output = command.Output();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    if (entries.empty()) {
        output.Error(u"No fields.");
        return false;
    }
    if (entries.size() < 2) {
        output.Error(u"No date Infos.");
        return false;
    }
    double division = 1;
    if (!ParseFieldEntry(entries[0], division, output)) return false;
    const TString& name = entries[0][0];
    TSelect select;
    select.Caption = entries[0].size() > 1 ? entries[0][1] : TString();
    select.ValueCalc = kind;

    const TStringArray& date = entries[1];
    if (date.size() != 2) {
        output.Error(u"Invalid date infos.");
        return false;
    }
    if (!StrTryInteger(date[0], select.DateOffset)) {
        output.Error(u"Invalid date infos.");
        output.Value(u"DateOffset", date[0]);
        return false;
    }
    if (!DateParseCalc(date[1], select.DateCalc)) {
        output.Error(u"Invalid date infos.");
        output.Value(u"DateCalc", date[1]);
        return false;
    }

    TItemArray items;
    // Two parts name an item and three a tree sum; the items of all entries gather in one array,
    // whatever their dimensions. A text without such entries is accepted and leaves the select
    // without groups.
    for (size_t entry = 2; entry < entries.size(); ++entry) {
        const TStringArray& parts = entries[entry];
        if (parts.size() == 2) {
            if (!FDimensions.ParseItems(command.Output(), command.User().get(), parts, false, false, items))
                return false;
        } else if (parts.size() == 3) {
            if (!FDimensions.ParseTreeItems(command.Output(), parts, nullFactor, items)) return false;
        } else {
            output.Error(u"Invalid item.");
            return false;
        }
    }
    // Returns the select's group for the dimension, or nullptr with the error left to
    // ParseDimension. The pointer leads into select, so it is used before the next group is added
    // and before select is moved.
    const auto addGroup = [&](const TDimension& dimension) -> TSelectGroup* {
        int32_t level = -1;
        bool conversion = false;
        if (!FLevels.ParseDimension(dimension, level, conversion, output)) return nullptr;
        const TItemConversion* converted =
            conversion ? &FConversions.Conversion(*FLevels.Dimension(level), dimension) : nullptr;
        return &select.AddGroup(level, converted, dimension.Number());
    };
    // Taken before the permission test below, which can empty the array and so lose the dimension.
    // Example: two items of one dimension, both forbidden, are erased; named still gives that
    // dimension, and a group without items is added for it.
    const TDimension* named = items.empty() ? nullptr : items.front()->Dimension();
    if (groupsToFilters && FFilter != nullptr) {
        // The filter reads only the groups' records; it narrows them by the permissions itself.
        if (!FFilter->AddItems(items, 0, false)) return false;
    } else if (!groupsToFilters) {
        // A group item the user may not read is left out, as if it had not been named.
        std::erase_if(items, [&](const TItem* item) {
            return !item->Dimension()->Items().PermittedItems(command)->Contains(item->Number());
        });
        // A group of none of the named items admits nothing: without it the field would sum the
        // records of every item, the forbidden ones included.
        if (items.empty() && named != nullptr && addGroup(*named) == nullptr) return false;
    }
    for (const TItem* item : items) {
        TSelectGroup* group = addGroup(*item->Dimension());
        if (group == nullptr) return false;
        group->AddItem(item->Number());
    }

    int32_t index = -1;
    if (kind != TValueCalc::vcCountItems && (index = storage.FindDouble(name)) >= 0) {
        select.Kind = TSelectKind::skDouble;
        select.StorageIndex = index;
        select.Name = storage.Doubles()[static_cast<size_t>(index)].Name;
        select.Division = division;
    } else if ((index = storage.FindString(name)) >= 0) {
        select.Kind = TSelectKind::skString;
        select.StorageIndex = index;
        select.Name = storage.Strings()[static_cast<size_t>(index)].Name;
    } else {
        if (!BindCountedDimension(name, kind, division, u"Field not in table.", select, output)) return false;
    }
    if (select.Caption.empty()) select.Caption = select.Name;
    FSelects.AddSelect(std::move(select));
    return true;
}

bool TSelectPlanner::AddCalc(TStringView text, bool isDouble, THttpCommandStrings& output) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.empty() || parts.size() > 3) {
            output.Error(u"Invalid name.");
            return false;
        }
        if (parts[0].empty()) {
            output.Error(u"Name is empty.");
            return false;
        }
        // The name and division are checked before the refusal below, so a malformed entry answers
        // its own error even where calculated fields are not taken.
        double division = 1;
        if (!ParseDivision(output, parts.size() == 3 ? TStringView(parts[2]) : TStringView(u"1"), division))
            return false;
        // A calculated column is filled by the visual script of the request, row by row; where it
        // does not run, the column would answer zeros that look like results.
        if (!FCalculated) {
            output.Error(u"Calculated fields are not supported.");
            output.Value(u"Field", parts[0]);
            return false;
        }
        // No source field: the request's visual fills the column row by row.
        TSelect select;
        select.Kind = isDouble ? TSelectKind::skDouble : TSelectKind::skString;
        select.StorageIndex = -1;
        select.ValueCalc = TValueCalc::vcScript;
        select.Name = parts[0];
        // A caption that is absent or empty falls back to the name: [Margin].[].[100] gives the
        // caption Margin and the division 100.
        select.Caption = parts.size() >= 2 && !parts[1].empty() ? parts[1] : parts[0];
        select.Division = division;
        FSelects.AddSelect(std::move(select));
    }
    return true;
}

// The name comes from the dimension object and is empty where the level has none; the number is
// read from the storage's own level, so it is set in both cases.
void TSelectPlanner::AddLevel(int32_t level, TValueCalc kind) {
    const TDimension* dimension = FLevels.Dimension(level);
    TSelect select;
    select.Kind = TSelectKind::skDimension;
    select.StorageIndex = level;
    select.Name = dimension != nullptr ? dimension->Name() : TString();
    select.Caption = select.Name;
    select.ValueCalc = kind;
    select.Dimension = FLevels.Storage().Dimension(level).Number;
    FSelects.AddSelect(std::move(select));
}

void TSelectPlanner::CreateAll(bool showRecords) {
    const bool fields = FSelects.DoubleCount() > 0 || FSelects.StringCount() > 0;
    // A listing with any column is left as it is, while a consolidation counts only fields. Given
    // one DIMENSION and no field, the listing returns here, but the consolidation goes on to add
    // its fields. A listing that passes has no columns at all, so the levels added next cannot
    // repeat a dimension.
    if (fields || (showRecords && FSelects.DimensionCount() > 0)) return;
    const TStorage& storage = FLevels.Storage();
    if (showRecords)
        for (int32_t level = 0; level < storage.DimensionsCount(); ++level) AddLevel(level, TValueCalc::vcSet);
    const auto addFields = [&](const TFieldArray& list, TSelectKind kind, TValueCalc valueCalc) {
        for (size_t index = 0; index < list.size(); ++index) {
            TSelect select;
            select.Kind = kind;
            select.StorageIndex = static_cast<int32_t>(index);
            select.Name = list[index].Name;
            select.Caption = select.Name;
            select.ValueCalc = valueCalc;
            FSelects.AddSelect(std::move(select));
        }
    };
    addFields(storage.Doubles(), TSelectKind::skDouble, showRecords ? TValueCalc::vcSet : TValueCalc::vcSum);
    addFields(storage.Strings(), TSelectKind::skString, showRecords ? TValueCalc::vcSet : TValueCalc::vcMin);
}

void TSelectPlanner::CreateAllDimensions() {
    if (FSelects.DimensionCount() > 0) return;
    for (int32_t level = 0; level < FLevels.Storage().DimensionsCount(); ++level) AddLevel(level, TValueCalc::vcSet);
}

void TSelectPlanner::CreateAllDoubles() {
    // One Double column is enough to suppress the defaults; String columns do not count.
    if (FSelects.DoubleCount() > 0) return;
    const TFieldArray& doubles = FLevels.Storage().Doubles();
    for (size_t index = 0; index < doubles.size(); ++index) {
        TSelect select;
        select.Kind = TSelectKind::skDouble;
        select.StorageIndex = static_cast<int32_t>(index);
        select.Name = doubles[index].Name;
        select.Caption = select.Name;
        select.ValueCalc = TValueCalc::vcSum;
        FSelects.AddSelect(std::move(select));
    }
}

// ParseDimension runs before select is touched, so on false the select has no new group and its
// IsGroup is unchanged.
bool TSelectPlanner::AddGroupItem(TSelect& select, const TItem& item) {
    const TDimension& dimension = *item.Dimension();
    int32_t level = -1;
    bool conversion = false;
    THttpCommandStrings unused;
    if (!FLevels.ParseDimension(dimension, level, conversion, unused)) return false;
    const TItemConversion* converted =
        conversion ? &FConversions.Conversion(*FLevels.Dimension(level), dimension) : nullptr;
    select.AddGroup(level, converted, dimension.Number()).AddItem(item.Number());
    select.IsGroup = true;
    return true;
}

bool TSelectPlanner::HasDateMainGroup(const TSelect& select) const {
    if (!select.IsGroup) return false;
    for (const TSelectGroup& group : select.Groups) {
        const auto* dimension = static_cast<const TDimension*>(FDimensions.FindIdentifier(group.Dimension));
        // A group without items does not count, nor does one whose dimension number the list does
        // not find.
        if (!group.Items.empty() && dimension != nullptr && dimension->IsDateMain()) return true;
    }
    return false;
}

bool TSelectPlanner::CreateDateGroups(THttpCommandStrings& output) {
    const TSelectArray& list = FSelects.List();
    // Without a filter there are no dates to take, and with plain fields only, the date filter
    // already restricts the records of every column alike, so no select needs groups.
    if (FFilter == nullptr ||
        std::none_of(list.begin(), list.end(), [](const TSelect& select) { return select.IsCalcOrGroup(); }))
        return true;
    TItemArray dates;
    // Collected once before the loop: the periods added to the filter inside it must not become
    // the base from which a later column's period is worked out.
    FFilter->DateFilterItems(dates);
    if (dates.empty()) return true;
    const TModelDatabase* database = FDimensions.Database();
    const int32_t offsetMonth = database != nullptr ? database->OffsetMonth() : 1;
    for (TSelect& select : FSelects.List()) {
        if (select.Kind == TSelectKind::skDimension) continue;
        // Tested before the period is added, since the loop itself puts date items into the
        // select's groups and the test would then find those.
        if (HasDateMainGroup(select)) {
            output.Error(u"Date is filter set and date in group.");
            output.Value(u"Field", select.Caption);
            return false;
        }
        // Read before the groups below are added, as it must tell whether the select had a rule or
        // groups of its own. Plain fields are grouped too, because the filter may be widened for
        // another column. With one month filtered, a SUM beside a GROUPSUM with a shifted date is
        // held to that month, while only the GROUPSUM's period joins the filter.
        const bool calcOrGroup = select.IsCalcOrGroup();
        TItemArray period;
        DateCalcItems(dates, select.DateOffset, select.DateCalc, offsetMonth, period);
        for (const TItem* item : period) AddGroupItem(select, *item);
        select.IsGroup = true;
        // The period reaches beyond the filtered dates: its records must be read too.
        if (calcOrGroup && !FFilter->AddItems(period, 0, false)) return false;
    }
    return true;
}

}  // namespace molvex

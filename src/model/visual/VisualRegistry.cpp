/*
 * Gathers the function classes of the visuals into one constant table and serves from it the
 * catalogue, the dictionary of names and the making of items. Class<T>() copies a class's
 * constants into a row at compile time, and two separate lookups draw on the rows. The dictionary,
 * filled through GetVisualInfos, has names upper-cased and trimmed as keys and serves the reading
 * of a visual's text; CreateVisualItem compares letters and digits and has its own list of
 * aliases. A class must stand in kClasses to be found by either. Both lookups build their static
 * tables on first use and just read them afterwards.
 */
#include "model/visual/VisualRegistry.h"

#include <algorithm>
#include <array>

#include "foundation/UtilString.h"
#include "model/visual/VisualItem.h"
#include "model/visual/functions/VisualItemAbs.h"
#include "model/visual/functions/VisualItemAddition.h"
#include "model/visual/functions/VisualItemAnd.h"
#include "model/visual/functions/VisualItemBetween.h"
#include "model/visual/functions/VisualItemCase.h"
#include "model/visual/functions/VisualItemCeil.h"
#include "model/visual/functions/VisualItemCompareText.h"
#include "model/visual/functions/VisualItemConcat.h"
#include "model/visual/functions/VisualItemConcatWithSpace.h"
#include "model/visual/functions/VisualItemContains.h"
#include "model/visual/functions/VisualItemCopy.h"
#include "model/visual/functions/VisualItemCumulatedIndex.h"
#include "model/visual/functions/VisualItemCumulatedSum.h"
#include "model/visual/functions/VisualItemDatabaseVariable.h"
#include "model/visual/functions/VisualItemDate.h"
#include "model/visual/functions/VisualItemDaysBetween.h"
#include "model/visual/functions/VisualItemDelete.h"
#include "model/visual/functions/VisualItemDivision.h"
#include "model/visual/functions/VisualItemEqual.h"
#include "model/visual/functions/VisualItemField.h"
#include "model/visual/functions/VisualItemFieldMax.h"
#include "model/visual/functions/VisualItemFieldMin.h"
#include "model/visual/functions/VisualItemFieldSum.h"
#include "model/visual/functions/VisualItemFillSum.h"
#include "model/visual/functions/VisualItemFilter.h"
#include "model/visual/functions/VisualItemFloor.h"
#include "model/visual/functions/VisualItemFormatFloat.h"
#include "model/visual/functions/VisualItemFrac.h"
#include "model/visual/functions/VisualItemGreater.h"
#include "model/visual/functions/VisualItemGreaterEqual.h"
#include "model/visual/functions/VisualItemGuid.h"
#include "model/visual/functions/VisualItemIfThenElse.h"
#include "model/visual/functions/VisualItemIn.h"
#include "model/visual/functions/VisualItemInDateFilter.h"
#include "model/visual/functions/VisualItemIncDay.h"
#include "model/visual/functions/VisualItemIncMonth.h"
#include "model/visual/functions/VisualItemIncWeek.h"
#include "model/visual/functions/VisualItemIncYear.h"
#include "model/visual/functions/VisualItemInt.h"
#include "model/visual/functions/VisualItemInvert.h"
#include "model/visual/functions/VisualItemIsKpi.h"
#include "model/visual/functions/VisualItemIsSum.h"
#include "model/visual/functions/VisualItemLength.h"
#include "model/visual/functions/VisualItemLevel.h"
#include "model/visual/functions/VisualItemLookup.h"
#include "model/visual/functions/VisualItemLower.h"
#include "model/visual/functions/VisualItemLowerCase.h"
#include "model/visual/functions/VisualItemLowerEqual.h"
#include "model/visual/functions/VisualItemMax.h"
#include "model/visual/functions/VisualItemMin.h"
#include "model/visual/functions/VisualItemMod.h"
#include "model/visual/functions/VisualItemMultiplication.h"
#include "model/visual/functions/VisualItemNew.h"
#include "model/visual/functions/VisualItemNewLine.h"
#include "model/visual/functions/VisualItemNot.h"
#include "model/visual/functions/VisualItemNullDiv.h"
#include "model/visual/functions/VisualItemNumber.h"
#include "model/visual/functions/VisualItemNumberChars.h"
#include "model/visual/functions/VisualItemOr.h"
#include "model/visual/functions/VisualItemPercent.h"
#include "model/visual/functions/VisualItemPercentDeviation.h"
#include "model/visual/functions/VisualItemPos.h"
#include "model/visual/functions/VisualItemRecords.h"
#include "model/visual/functions/VisualItemRegEx.h"
#include "model/visual/functions/VisualItemReplace.h"
#include "model/visual/functions/VisualItemRound.h"
#include "model/visual/functions/VisualItemRoundTo.h"
#include "model/visual/functions/VisualItemSubtraction.h"
#include "model/visual/functions/VisualItemSum.h"
#include "model/visual/functions/VisualItemText.h"
#include "model/visual/functions/VisualItemTrunc.h"
#include "model/visual/functions/VisualItemUnequal.h"
#include "model/visual/functions/VisualItemUpperCase.h"
#include "model/visual/functions/VisualItemValue.h"
#include "model/visual/functions/VisualItemVarToDate.h"
#include "model/visual/functions/VisualItemVarToFloat.h"
#include "model/visual/functions/VisualItemVarToStr.h"
#include "model/visual/functions/VisualItemWeek.h"

namespace molvex {

namespace {

// Plain data without a constructor, so that the whole table can be a compile-time constant. The
// views own no text: they point at the constants of the item class.
struct TVisualClass {
    TStringView Group;
    TStringView Name;
    TStringView ShortName;
    // How many leading arguments are items. The reader of the visual text wraps a literal into a
    // Number or Text item while the function has fewer arguments than this, so a wrong count
    // changes what a text is read into.
    int32_t ItemInputCount;
    // A plain function pointer, as a constant table cannot hold a std::function. The caller owns
    // the item it returns.
    std::unique_ptr<TVisualItem> (*Create)();
};

// A class can be listed when it has the four constants, usable at compile time, derives from
// TVisualItem and can be made without arguments.
template <typename T>
constexpr TVisualClass Class() {
    // The values fill TVisualClass by position. Group, name and short name have the same type
    // there, so two of them swapped would still compile. The lambda captures nothing, which is
    // what lets it turn into the function pointer Create.
    return {T::kGroupName, T::kName, T::kShortName, T::kItemInputCount,
            []() -> std::unique_ptr<TVisualItem> { return std::make_unique<T>(); }};
}

// The function classes in catalogue order: the groups in their order, within a group by keyword.
constexpr std::array kClasses = {
    // Conversion
    Class<TVisualItemFormatFloat>(),
    Class<TVisualItemNumberChars>(),
    Class<TVisualItemRegEx>(),
    Class<TVisualItemVarToDate>(),
    Class<TVisualItemVarToFloat>(),
    Class<TVisualItemVarToStr>(),
    // Database
    Class<TVisualItemDatabaseVariable>(),
    // Date and Time
    Class<TVisualItemDate>(),
    Class<TVisualItemDaysBetween>(),
    Class<TVisualItemIncDay>(),
    Class<TVisualItemIncMonth>(),
    Class<TVisualItemIncWeek>(),
    Class<TVisualItemIncYear>(),
    Class<TVisualItemWeek>(),
    // Logic
    Class<TVisualItemAnd>(),
    Class<TVisualItemEqual>(),
    Class<TVisualItemGreater>(),
    Class<TVisualItemGreaterEqual>(),
    Class<TVisualItemIfThenElse>(),
    Class<TVisualItemLower>(),
    Class<TVisualItemLowerEqual>(),
    Class<TVisualItemNot>(),
    Class<TVisualItemOr>(),
    Class<TVisualItemUnequal>(),
    // Math
    Class<TVisualItemAbs>(),
    Class<TVisualItemAddition>(),
    Class<TVisualItemBetween>(),
    Class<TVisualItemCeil>(),
    Class<TVisualItemDivision>(),
    Class<TVisualItemFloor>(),
    Class<TVisualItemFrac>(),
    Class<TVisualItemInt>(),
    Class<TVisualItemInvert>(),
    Class<TVisualItemMax>(),
    Class<TVisualItemMin>(),
    Class<TVisualItemMod>(),
    Class<TVisualItemMultiplication>(),
    Class<TVisualItemNullDiv>(),
    Class<TVisualItemNumber>(),
    Class<TVisualItemPercent>(),
    Class<TVisualItemPercentDeviation>(),
    Class<TVisualItemRound>(),
    Class<TVisualItemRoundTo>(),
    Class<TVisualItemSubtraction>(),
    Class<TVisualItemSum>(),
    Class<TVisualItemTrunc>(),
    // Text
    Class<TVisualItemCase>(),
    Class<TVisualItemCompareText>(),
    Class<TVisualItemConcat>(),
    Class<TVisualItemConcatWithSpace>(),
    Class<TVisualItemContains>(),
    Class<TVisualItemCopy>(),
    Class<TVisualItemDelete>(),
    Class<TVisualItemIn>(),
    Class<TVisualItemLength>(),
    Class<TVisualItemLowerCase>(),
    Class<TVisualItemNewLine>(),
    Class<TVisualItemPos>(),
    Class<TVisualItemReplace>(),
    Class<TVisualItemText>(),
    Class<TVisualItemUpperCase>(),
    // Query
    Class<TVisualItemCumulatedIndex>(),
    Class<TVisualItemCumulatedSum>(),
    Class<TVisualItemField>(),
    Class<TVisualItemFieldMax>(),
    Class<TVisualItemFieldMin>(),
    Class<TVisualItemFieldSum>(),
    Class<TVisualItemFilter>(),
    Class<TVisualItemInDateFilter>(),
    Class<TVisualItemLookup>(),
    Class<TVisualItemNew>(),
    Class<TVisualItemRecords>(),
    Class<TVisualItemValue>(),
    // System
    Class<TVisualItemGuid>(),
    // Tree
    Class<TVisualItemFillSum>(),
    Class<TVisualItemIsKpi>(),
    Class<TVisualItemIsSum>(),
    Class<TVisualItemLevel>(),
};

// Aliases the factory knows besides the keywords; the dictionary knows only the short names.
struct TVisualAlias {
    // Compared with the key as it stands, so it must be written in upper case, with letters and
    // digits and nothing else.
    TStringView Alias;
    // May be the keyword as written, since the factory brings it into the form of its keys before
    // comparing.
    TStringView Name;
};
// The count is part of the type and must follow the list: one entry more does not compile, and a
// count too high leaves entries with an empty alias.
constexpr std::array<TVisualAlias, 6> kAliases = {{{u"ADD", TVisualItemAddition::kName},
                                                   {u"DIV", TVisualItemDivision::kName},
                                                   {u"IF", TVisualItemIfThenElse::kName},
                                                   {u"IFTHEN", TVisualItemIfThenElse::kName},
                                                   {u"MUL", TVisualItemMultiplication::kName},
                                                   {u"SUB", TVisualItemSubtraction::kName}}};

// Works from the unsorted catalogue, so where two functions claim the same key the earlier one in
// kClasses keeps it: try_emplace leaves an existing entry alone.
std::unordered_map<TString, TVisualName> BuildVisualNames() {
    std::unordered_map<TString, TVisualName> names;
    std::vector<TVisualInfo> infos;
    GetVisualInfos(infos, false);
    for (const TVisualInfo& info : infos) {
        // A lookup must pass its word through StrUpperTrim too, as the key is stored in that form;
        // the value keeps the spelling of the class.
        names.try_emplace(StrUpperTrim(info.Name), TVisualName{info.Name, info.ItemInputCount});
        // The entry carries the short name itself, so a text that uses it gives lines naming the
        // item that way, and CreateVisualItem must then know it from kAliases or as a keyword. An
        // empty short name is kept out, because the reader looks up whatever stands before a
        // bracket: with an empty key, "(1)" would pass as a function.
        if (!info.ShortName.empty())
            names.try_emplace(StrUpperTrim(info.ShortName), TVisualName{info.ShortName, info.ItemInputCount});
    }
    return names;
}

}  // namespace

// Replaces what the vector held. Sorting is done by inserting at the right place, so the list is
// in order after each step, which the binary search for the next entry relies on.
void GetVisualInfos(std::vector<TVisualInfo>& infos, bool sorted) {
    infos.clear();
    for (const TVisualClass& entry : kClasses) {
        // Copies the views into strings of its own, so the caller's list does not depend on the
        // table.
        TVisualInfo info{TString(entry.Group), TString(entry.Name), TString(entry.ShortName), entry.ItemInputCount};
        if (!sorted) {
            infos.push_back(std::move(info));
            continue;
        }
        // Finds the first entry whose name is not less than the new one, which is both the place
        // to insert at and the one place where an equal name can stand.
        const auto at = std::lower_bound(
            infos.begin(), infos.end(), info,
            [](const TVisualInfo& a, const TVisualInfo& b) { return StrCompareText(a.Name, b.Name) < 0; });
        // Names that differ just in case count as equal, and the one listed first in kClasses
        // stays. The unsorted list keeps both.
        if (at != infos.end() && StrCompareText(at->Name, info.Name) == 0) continue;
        infos.insert(at, std::move(info));
    }
}

// The language runs the initialisation of a local static once, even when several threads arrive
// together. The map is const afterwards, so they can search it at the same time without a lock.
const std::unordered_map<TString, TVisualName>& VisualNames() {
    static const std::unordered_map<TString, TVisualName> names = BuildVisualNames();
    return names;
}

// The result is dropped on purpose: the call itself builds the map, so that the first text to be
// read does not have to wait for it.
void LoadVisualNames() { VisualNames(); }

// Normalises the keyword, replaces an alias by the name it stands for and then searches the
// classes in table order. The caller owns the new item and must check for nullptr, the answer to
// an unknown name.
std::unique_ptr<TVisualItem> CreateVisualItem(TStringView keyword) {
    // The classes' keywords as the factory compares them, made once: a visual of many items asks
    // for each.
    static const std::vector<TString> keys = [] {
        // Filled in the order of kClasses without skipping a row, since the search below uses one
        // index for both.
        std::vector<TString> made;
        for (const TVisualClass& entry : kClasses) made.push_back(StrUpperAlnum(entry.Name));
        return made;
    }();
    TString key = StrUpperAlnum(keyword);
    // "if" becomes the key "IF", matches that alias and goes on as the normalised name of
    // TVisualItemIfThenElse, which the search below then finds like a keyword typed in full.
    for (const TVisualAlias& alias : kAliases)
        if (key == alias.Alias) key = StrUpperAlnum(alias.Name);
    // The first match wins, so of two classes whose names differ just in case or punctuation the
    // later one could not be made by its name.
    for (size_t i = 0; i < kClasses.size(); ++i)
        if (key == keys[i]) return kClasses[i].Create();
    return nullptr;
}

}  // namespace molvex

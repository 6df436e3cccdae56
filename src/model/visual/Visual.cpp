/*
 * Builds a visual's groups, runs them over records and keeps them in step with the owner's fields.
 * Parse and LoadFile both take each group through linking, a depth check and Compile, and a visual
 * is fit to run only once that has succeeded. FEnd is the state the runs share: ReadClock,
 * RefuseText and CheckEnd set it, Run then computes nothing, and EndError turns it into the
 * answer. SetBudget resets it and starts the clock, so SetCommand comes before Parse where the
 * parse is to count. FItemCount follows the groups through ParseLine, LoadFile and DeleteField.
 */
#include "model/visual/Visual.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Lock.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualReference.h"
#include "model/visual/VisualRegistry.h"
#include "model/visual/VisualText.h"

namespace molvex {

namespace {

constexpr TStringView kVisualPrefix = u"VISUAL";

// Expects an upper-cased name. substr stops at the end of a shorter name, so "ITEM" simply
// compares unequal.
bool HasPrefix(TStringView name) { return name.substr(0, kVisualPrefix.size()) == kVisualPrefix; }

bool IsGroupText(TStringView name) { return name == u"GROUPTEXT" || name == u"VISUALGROUPTEXT"; }

// Returns false so that a parse step can write the error and leave in one statement; EndError and
// TextError ignore the result.
bool TooLarge(THttpCommandStrings& output, const TVisualBound& bound) {
    output.Error(u"Visual too large.");
    output.Value(bound.Name, bound.Value);
    return false;
}

// The lines handled between two looks at the database's stop.
constexpr size_t kStopLines = 4096;

// The sources whose reference is the table's storage.
bool TableSource(TVisualSource source) {
    return source == TVisualSource::vsTable || source == TVisualSource::vsTablechange ||
           source == TVisualSource::vsStep || source == TVisualSource::vsTablecalculation;
}

}  // namespace

TVisual::TVisual(TVisualSource source, const TVisualReference* reference) : FSource(source), FReference(reference) {}

TVisual::~TVisual() = default;

// Drops what a parse or a load built, with FItemCount going along with the groups it counts.
// Source, reference, command, budget and variables stay as they are.
void TVisual::Clear() {
    FGroups.clear();
    FText.clear();
    FItemCount = 0;
}

void TVisual::SetCommand(TDataCommand* command) {
    FCommand = command;
    // A pointer to the lock's own flag, not a copy, so that a stop requested later is seen; the
    // database must outlive its use here. Null, without a command or a database, reads as no stop
    // in Stopped.
    FStop = command && command->Database() ? &command->Database()->CommandLock().StopRequestedFlag() : nullptr;
    if (command)
        SetBudget(std::chrono::milliseconds(CommandHost().ServerFacts().VisualBudgetMilliseconds));
    else
        ClearBudget();
}

void TVisual::SetBudget(std::chrono::milliseconds budget) {
    FBudgeted = true;
    FEnd = TVisualEnd::veNone;
    FBudget = budget;
    FLastRead = std::chrono::steady_clock::now();
    FDeadline = FLastRead + budget;
    // The first steps read the clock at once: nothing is known of their cost yet.
    FClockSteps = 1;
    // FLastRead is the start of the budget, so when a parse of 1 ms or more came before the first
    // step, that step's read leaves the interval at 1.
    FClockInterval = 1;
}

// Called by Step when its countdown reaches zero. Every path must leave FClockSteps at 1 or more:
// the counter is unsigned, and Step would decrement a zero to the largest value and not read the
// clock again for some four billion steps.
bool TVisual::ReadClock() {
    // A read costs some tens of nanoseconds. While the steps between two reads took less than kQuick
    // together, the steps to the next read double, up to kMaxInterval; a slower stretch brings them
    // back to one. Slow rows and functions are so timed at every step, fast ones seldom.
    constexpr auto kQuick = std::chrono::milliseconds(1);
    constexpr uint32_t kMaxInterval = 256;
    if (!FBudgeted) {
        // Without a budget the clock is not read; the countdown is only refilled. SetBudget puts
        // it back to 1.
        FClockSteps = kMaxInterval;
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= FDeadline) {
        FEnd = TVisualEnd::veBudget;
        // The next step comes straight back here and finds the deadline passed again, so Step
        // keeps returning false.
        FClockSteps = 1;
        return false;
    }
    // From 1, quick reads in a row give 2, 4, 8 and so on, reaching 256 at the eighth. The
    // doubling starts over after one slow stretch.
    FClockInterval = now - FLastRead < kQuick ? std::min(FClockInterval * 2, kMaxInterval) : 1;
    FClockSteps = FClockInterval;
    FLastRead = now;
    return true;
}

bool TVisual::RefuseText() {
    FTextRefused = true;
    // The first reason to end is kept: a text refused after the budget was spent does not replace
    // veBudget. Without a budget FEnd stays untouched, and the next Run clears FTextRefused.
    if (FBudgeted && FEnd == TVisualEnd::veNone) FEnd = TVisualEnd::veTextLength;
    return false;
}

bool TVisual::EndError(THttpCommandStrings& output) const {
    switch (FEnd) {
        case TVisualEnd::veNone:
            return false;
        case TVisualEnd::veBudget:
            output.Error(u"Visual takes too long.");
            // The cast keeps the fraction: 2500 milliseconds are answered as 2.5.
            output.Value(u"Seconds", FloatToStr(static_cast<double>(FBudget.count()) / 1000));
            return true;
        case TVisualEnd::veTextLength:
            TooLarge(output, kVisualTextLengthBound);
            return true;
    }
    return false;
}

bool TVisual::TextError(THttpCommandStrings& output) const {
    if (!FTextRefused) return false;
    TooLarge(output, kVisualTextLengthBound);
    return true;
}

bool TVisual::CheckEnd(THttpCommandStrings& output) {
    // Reads the clock whatever Step's countdown says, as up to 255 steps may have gone by since
    // the last read. An end already noted keeps its reason.
    if (FBudgeted && FEnd == TVisualEnd::veNone && std::chrono::steady_clock::now() >= FDeadline)
        FEnd = TVisualEnd::veBudget;
    return EndError(output);
}

bool TVisual::Stopped(THttpCommandStrings& output) const {
    if (!FStop || !FStop->load(std::memory_order_acquire)) return false;
    output.Error(u"Database stopped.");
    return true;
}

TVisualGroup* TVisual::FindGroup(TStringView name) const {
    TVisualKind kind = TVisualKind::vkNone;
    int32_t index = -1;
    // Asks the reference directly and not through TVisual::FindField, so the name of a variable
    // finds no group.
    if (!TableSource(FSource) || !FReference || !FReference->FindField(name, kind, index)) return nullptr;
    if (kind != TVisualKind::vkDouble && kind != TVisualKind::vkString) return nullptr;
    // Should several groups compute the same field, the first in group order is returned.
    for (const auto& group : FGroups)
        if (group->Field().Kind == kind && group->Field().Index == index) return group.get();
    return nullptr;
}

// ---- Parsing --------------------------------------------------------------------------------

bool TVisual::Parse(TStringList& lines, THttpCommandStrings& output, bool addPosition) {
    if (!ExpandGroupTexts(lines, output, addPosition)) return false;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (i % kStopLines == 0 && Stopped(output)) return false;
        TString name = StrUpper(THttpCommandStrings::NameOf(lines[i]));
        // From here on "VISUALITEM" and "Item" are the same name to ParseLine, while FText gets
        // the line as it was given.
        if (HasPrefix(name)) name.erase(0, kVisualPrefix.size());
        const TString value = THttpCommandStrings::ValueOf(lines[i]);
        bool handled = false;
        if (!ParseLine(name, value, output, handled)) return false;
        if (handled) FText.push_back(lines[i]);
    }
    // Can be judged only after the last line, since the items of a group follow its GROUP line.
    for (const auto& group : FGroups) {
        if (group->ItemCount() == 0) {
            output.Error(u"Visual group is empty.");
            return false;
        }
    }
    return LinkGroups(&output);
}

// Group texts first, so that the lines they stand for are handled like lines written by hand. The
// texts are read from the last to the first, so that of two bad ones the last is answered; the
// lines are then put together in one pass.
bool TVisual::ExpandGroupTexts(TStringList& lines, THttpCommandStrings& output, bool addPosition) const {
    // Limits the produced lines as well as the items, so that many group texts cannot pile up
    // lines without end before ParseLine counts anything.
    constexpr size_t kMaxLines = static_cast<size_t>(kVisualMaxAllItems) * kVisualLinesPerItem;
    std::vector<std::pair<size_t, TStringList>> texts;
    size_t made = 0;
    int32_t items = 0;
    for (size_t i = lines.size(); i-- > 1;) {
        const TString name = StrUpper(THttpCommandStrings::NameOf(lines[i]));
        if (!IsGroupText(name)) continue;
        if (Stopped(output)) return false;
        const TString value = THttpCommandStrings::ValueOf(lines[i]);
        TStringList produced;
        TString error;
        TVisualBound bound;
        if (!ParseVisualText(value, produced, addPosition, HasPrefix(name), error, bound)) {
            // A named bound means the text was too large; otherwise the error text is answered
            // together with the group text that caused it.
            if (!bound.Name.empty()) return TooLarge(output, bound);
            output.Error(error);
            output.Value(u"GroupText", value);
            return false;
        }
        // Texts that stand for more items than a visual may hold are refused before the rest are
        // read.
        const TString item = (HasPrefix(name) ? TString(kVisualPrefix) : TString()) + u"ITEM=";
        // The "=" at the end of the searched text keeps lines such as ITEMID= and ITEMX= from
        // counting as items.
        for (const TString& line : produced)
            if (line.compare(0, item.size(), item) == 0) ++items;
        made += produced.size();
        if (made > kMaxLines || items > kVisualMaxAllItems) return TooLarge(output, kVisualAllItemsBound);
        texts.emplace_back(i, std::move(produced));
    }
    if (texts.empty()) return true;
    TStringList expanded;
    expanded.reserve(lines.size() - texts.size() + made);
    // The texts stand in descending order of their lines.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (texts.empty() || texts.back().first != i) {
            expanded.push_back(std::move(lines[i]));
            continue;
        }
        TStringList& produced = texts.back().second;
        expanded.insert(expanded.end(), std::make_move_iterator(produced.begin()),
                        std::make_move_iterator(produced.end()));
        texts.pop_back();
    }
    lines = std::move(expanded);
    return true;
}

bool TVisual::NeedItem(THttpCommandStrings& output, TVisualItem*& item) const {
    // The active group is the one added last, so item lines after a GROUP line cannot reach back
    // to the items of the group before it.
    const TVisualGroup* group = ActiveGroup();
    if (!group) {
        output.Error(u"No active group.");
        return false;
    }
    item = group->ActiveItem();
    if (!item) {
        output.Error(u"No active item.");
        return false;
    }
    return true;
}

// False comes only with an error written. A name that is no visual line returns true with handled
// false, which lets the parse go on and keeps the line out of FText.
bool TVisual::ParseLine(TStringView name, const TString& value, THttpCommandStrings& output, bool& handled) {
    handled = true;
    if (name == u"GROUP") {
        if (FGroups.size() >= static_cast<size_t>(kVisualMaxGroups)) return TooLarge(output, kVisualGroupsBound);
        auto group = std::make_unique<TVisualGroup>(*this);
        // A table calculation's fields are known only where its lines are used.
        if (FSource != TVisualSource::vsTablecalculation) {
            TVisualKind kind = TVisualKind::vkNone;
            int32_t index = -1;
            // Variables are found here too, so a group may compute Var1 as well as a field of the
            // owner.
            if (!FindField(value, kind, index)) {
                output.Error(u"Field not found.");
                output.Value(u"Field", value);
                return false;
            }
            if (FReference && TableSource(FSource) && FReference->LinkDestinationField(kind, index)) {
                output.Error(u"Link is active.");
                output.Value(u"Field", value);
                return false;
            }
            group->SetField(kind, index);
        }
        // Added only after its field was accepted, so a refused GROUP line leaves no group behind.
        FGroups.push_back(std::move(group));
        return true;
    }
    if (name == u"GROUPINFOS" || name == u"ITEM") {
        TVisualGroup* group = ActiveGroup();
        if (!group) {
            output.Error(u"No active group.");
            return false;
        }
        if (name == u"GROUPINFOS") {
            group->SetInfos(value);
            return true;
        }
        // Both bounds are checked before the item is created, so neither count can pass its bound.
        if (group->ItemCount() >= kVisualMaxItems) return TooLarge(output, kVisualItemsBound);
        if (FItemCount >= kVisualMaxAllItems) return TooLarge(output, kVisualAllItemsBound);
        std::unique_ptr<TVisualItem> item;
        // The name is looked up trimmed and upper-cased, while CreateVisualItem gets the value as
        // given. An unknown name and a null from the factory get the same answer.
        if (VisualNames().count(StrUpperTrim(value)) != 0) item = CreateVisualItem(value);
        if (!item) {
            output.Error(u"Invalid visual command.");
            output.Value(u"Command", value);
            return false;
        }
        group->AddItem(std::move(item));
        ++FItemCount;
        return true;
    }
    if (name != u"ITEMID" && name != u"ITEMINPUT" && name != u"ITEMCOLOR" && name != u"ITEMX" && name != u"ITEMY") {
        handled = false;
        return true;
    }
    TVisualItem* item = nullptr;
    if (!NeedItem(output, item)) return false;
    if (name == u"ITEMID") {
        if (value.empty()) {
            output.Error(u"Visual item id is empty.");
            return false;
        }
        // Must come before SetItemId, or the item would find its own id. Only the item's own group
        // is asked, so another group may use the same id.
        if (item->Group()->FindItem(value)) {
            output.Error(u"Visual item id already exists.");
            output.Value(u"Id", value);
            return false;
        }
        // The active item is the group's last.
        item->Group()->SetItemId(item->Group()->ItemCount() - 1, value);
    } else if (name == u"ITEMINPUT") {
        return item->AddInput(output, value);
    } else if (name == u"ITEMCOLOR") {
        item->SetColor(value);
    } else {
        int32_t position = 0;
        // A text that is no integer puts the item at 0 instead of failing the parse.
        if (!StrTryInteger(value, position)) position = 0;
        if (name == u"ITEMX")
            item->SetX(position);
        else
            item->SetY(position);
    }
    return true;
}

bool TVisual::LinkGroups(THttpCommandStrings* output) {
    for (const auto& group : FGroups) {
        // With a null output the stop is not looked at, and a failure is told by the result alone.
        if (output && Stopped(*output)) return false;
        if (!group->LinkItems(output) || !group->LinkRunItem(output)) return false;
        // Checked after linking and before Compile, so a group nested too deeply is not compiled.
        // The groups before it already are, which leaves a failed visual half prepared.
        if (group->Depth() > kVisualMaxDepth) {
            if (output) TooLarge(*output, kVisualDepthBound);
            return false;
        }
        group->Compile();
    }
    return true;
}

// ---- Running --------------------------------------------------------------------------------

int32_t TVisual::Run(const TVisualRecord& record, bool isNew) {
    // Reset before the early return, so that TextError speaks of this call alone and not of an
    // earlier record.
    FTextRefused = false;
    // FEnd is tested first, so an ended visual takes no further step. Beginning a record is itself
    // a step, which lets the budget end a long series of cheap rows.
    if (FEnd != TVisualEnd::veNone || !Step()) return 0;
    FNew = isNew;
    FFilled = false;
    int32_t ran = 0;
    for (const auto& group : FGroups) {
        // The failing group is not counted: if the third of five groups fails, the result is 2 and
        // the last two are not run.
        if (!group->Run(record)) break;
        ++ran;
        // Asked only after the group ran, as Stored looks at the record. One filled group is
        // enough, so later ones are not asked.
        if (group->FillSum() && !FFilled) FFilled = group->Stored(record);
    }
    return ran;
}

void TVisual::LoadSumInfo() {
    // Rebuilt from false, so that a second call does not keep what groups since deleted had set.
    FFieldSum = false;
    FFillSum = false;
    for (const auto& group : FGroups) {
        group->LoadSumInfo();
        FFieldSum = FFieldSum || group->FieldSum();
        FFillSum = FFillSum || group->FillSum();
        if (FFieldSum && FFillSum) break;
    }
}

void TVisual::SetFilterDates(const TStringList& dates) { FFilterDates = dates; }

// A filter names a handful of dates: a scan is cheaper than keeping them in a collated order.
bool TVisual::InFilterDates(TStringView name) const {
    return std::any_of(FFilterDates.begin(), FFilterDates.end(),
                       [&](const TString& date) { return StrSameNoTrim(date, name); });
}

const TVisualVar& TVisual::GetVariable(int32_t index) const {
    // Gives an index out of range a reference that stays valid after the return, so FieldValue can
    // pass on a variable's index unchecked.
    static const TVisualVar kNull;
    return index < 0 || index >= kVisualVariableCount ? kNull : FVariables[static_cast<size_t>(index)];
}

void TVisual::FieldValue(const TVisualRecord& record, const TVisualField& field, TVisualVar& value) const {
    // A negative index turns into a huge size_t and fails the size checks below like one past the
    // end, so -1 reads as Null.
    const auto index = static_cast<size_t>(field.Index);
    switch (field.Kind) {
        case TVisualKind::vkDouble:
            if (index < record.Doubles.size())
                value.SetDouble(record.Doubles[index]);
            else
                value.SetNull();
            break;
        case TVisualKind::vkString:
            if (index < record.Strings.size())
                value.SetText(record.Strings[index]);
            else
                value.SetNull();
            break;
        case TVisualKind::vkVariable:
            value.Assign(GetVariable(field.Index));
            break;
        case TVisualKind::vkDimension:
        case TVisualKind::vkNone:
            value.SetNull();
            break;
    }
}

void TVisual::SetVariable(int32_t index, const TVisualVar& value) {
    // An index out of range is dropped silently, matching GetVariable, which reads it as Null.
    if (index >= 0 && index < kVisualVariableCount) FVariables[static_cast<size_t>(index)].Assign(value);
}

// ---- Fields ---------------------------------------------------------------------------------

bool TVisual::FindField(TStringView name, TVisualKind& kind, int32_t& index) const {
    // The owner's fields come first, so a field of the owner named Var1 hides the variable of that
    // name.
    if (FReference && FReference->FindField(name, kind, index)) return true;
    const TString key = StrUpperTrim(name);
    for (int32_t i = 0; i < kVisualVariableCount; ++i) {
        // The whole name is compared, not its number: "var3 " gives index 2, while "Var03" gives
        // nothing.
        if (key == u"VAR" + IntToStr(i + 1)) {
            kind = TVisualKind::vkVariable;
            index = i;
            return true;
        }
    }
    return false;
}

int32_t TVisual::ShowField(const TVisualField& field, TStringView name, TVisualPairs& pairs) const {
    switch (field.Kind) {
        case TVisualKind::vkDimension:
            pairs.emplace_back(name, FReference ? FReference->FieldName(field.Kind, field.Index) : TString());
            pairs.emplace_back(name, field.Format);
            return 2;
        case TVisualKind::vkDouble:
        case TVisualKind::vkString:
            pairs.emplace_back(name, FReference ? FReference->FieldName(field.Kind, field.Index) : TString());
            return 1;
        case TVisualKind::vkVariable:
            // The reverse of FindField: index 0 is shown as Var1, so a shown name can be parsed
            // again.
            pairs.emplace_back(name, u"Var" + IntToStr(field.Index + 1));
            return 1;
        case TVisualKind::vkNone:
            break;
    }
    pairs.emplace_back(name, u"None");
    return 1;
}

void TVisual::MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex) {
    for (const auto& group : FGroups) {
        group->MoveField(kind, oldIndex, newIndex);
        // Compiled again after every change of field indexes, here and in DeleteField, as Compile
        // ran on the old ones.
        group->Compile();
    }
}

void TVisual::DeleteField(TVisualKind kind, int32_t index) {
    // Runs backwards because erase moves the later groups down, and those have been visited
    // already. For a deleted index 2, a group on field 5 moves to 4, one on field 2 goes, and one
    // on field 1 stays.
    for (size_t i = FGroups.size(); i-- > 0;) {
        TVisualGroup& group = *FGroups[i];
        if (group.Field().Kind != kind) continue;
        if (group.Field().Index > index)
            group.SetField(kind, group.Field().Index - 1);
        else if (group.Field().Index == index) {
            // Taken off before the erase, while the group still exists; otherwise ParseLine would
            // count items that are gone against the bound.
            FItemCount -= group.ItemCount();
            FGroups.erase(FGroups.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The first loop dealt with the fields the groups compute. This one lets the groups that are
    // left adjust whatever else in them refers to the deleted field.
    for (const auto& group : FGroups) {
        group->DeleteField(kind, index);
        group->Compile();
    }
}

void TVisual::DeleteFields(TVisualKind kind, const std::vector<int32_t>& indexes) {
    // From the highest index down, as each deletion renumbers the fields above it: for 1 and 4,
    // deleting 1 first would turn field 4 into 3, and the second call would hit the wrong field.
    for (size_t i = indexes.size(); i-- > 0;) DeleteField(kind, indexes[i]);
}

// ---- Showing and files ----------------------------------------------------------------------

int32_t TVisual::ShowVisual(TVisualPairs& pairs) const {
    int32_t count = 0;
    for (const auto& group : FGroups) count += group->ShowGroupVisual(pairs);
    return count;
}

void TVisual::SaveFile(TFileWriter& writer) const {
    // The count goes first because LoadFile needs it to know how many groups to read. The
    // variables are not written.
    writer.WriteInteger(static_cast<int32_t>(FGroups.size()));
    for (const auto& group : FGroups) group->SaveFile(writer);
}

bool TVisual::ValidField(const TVisualField& field) const {
    // No field at all is valid. For the owner's fields an empty name from the reference means that
    // the index does not exist, and without a reference such a field is refused.
    switch (field.Kind) {
        case TVisualKind::vkNone:
            return true;
        case TVisualKind::vkVariable:
            return field.Index >= 0 && field.Index < kVisualVariableCount;
        default:
            return field.Index >= 0 && FReference && !FReference->FieldName(field.Kind, field.Index).empty();
    }
}

// A section that does not read back whole, or names a field the owner does not have, or holds a
// group that does not link, leaves the visual empty: half a visual would compute wrong fields.
bool TVisual::LoadFile(TFileReader& reader, int32_t version) {
    Clear();
    int32_t count = 0;
    // Checked before the loop, so a damaged count cannot make it create more than kVisualMaxGroups
    // groups.
    bool loaded = reader.ReadInteger(count) && count >= 0 && count <= kVisualMaxGroups;
    for (int32_t i = 0; loaded && i < count; ++i) {
        // Added before it is read, so that the Clear at the end also drops a group read only in
        // part.
        FGroups.push_back(std::make_unique<TVisualGroup>(*this));
        TVisualGroup& group = *FGroups.back();
        loaded = group.LoadFile(reader, version) && ValidField(group.Field());
        FItemCount += group.ItemCount();
        // Once loaded is false it stays false: the later steps hang on it by &&, so nothing more
        // is linked or compiled.
        loaded = loaded && FItemCount <= kVisualMaxAllItems;
        for (int32_t k = 0; loaded && k < group.ItemCount(); ++k) {
            const TVisualField* field = group.Item(k).SourceField();
            // An item without a source field gives null and has nothing to check.
            loaded = !field || ValidField(*field);
        }
        // The same steps as in LinkGroups, but for one group at a time and without an output, so
        // the first bad group ends the load with no error written.
        loaded = loaded && group.LinkItems(nullptr) && group.LinkRunItem(nullptr) && group.Depth() <= kVisualMaxDepth;
        if (loaded) group.Compile();
    }
    if (!loaded) Clear();
    return loaded;
}

}  // namespace molvex

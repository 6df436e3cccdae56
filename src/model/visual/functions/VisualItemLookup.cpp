/*
 * Looks up a value in another table for a row of a query. Input lines are resolved by position
 * into members: table, field, calculation, date offset, then the fields and items that filter the
 * lookup. At run time Call turns the row into a key and tries the row cache first. On a miss, one
 * grouped walk answers simple cases and a selection per row answers the others, with results
 * shared through a second cache keyed by filter. The table has to be set before the inputs that
 * resolve against it, and the row key before either computation.
 */
#include "model/visual/functions/VisualItemLookup.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/ConversionPlan.h"
#include "model/tables/query/LevelDimensions.h"
#include "model/tables/query/RecordLookup.h"
#include "model/tables/query/RecordSelection.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/VisualReference.h"

namespace molvex {

namespace {

// Parts of a row key: a number in two code units, a text after its length. Fixed widths keep keys
// of different values apart without escaping.
void AppendNumber(TString& key, int32_t number) {
    // The unsigned cast gives negative numbers a defined bit pattern: 65538 is stored as the units
    // 2 and 1, and -1 as 0xFFFF twice.
    const auto bits = static_cast<uint32_t>(number);
    key.push_back(static_cast<char16_t>(bits & 0xFFFFu));
    key.push_back(static_cast<char16_t>(bits >> 16));
}

void AppendText(TString& key, TStringView text) {
    // The length in front marks where a text ends: "ab" followed by "c" begins with 2, "a"
    // followed by "bc" begins with 1, so the two keys differ.
    AppendNumber(key, static_cast<int32_t>(text.size()));
    key.append(text);
}

// Name is compared with the upper-cased input, so it has to be in capitals; Key is the one
// spelling that goes into the filter key, however the input was written.
struct TValueCalcName {
    TStringView Name;
    TStringView Key;
    TValueCalc Calc;
};
constexpr TValueCalcName kValueCalcs[] = {{u"AVERAGE", u"Average", TValueCalc::vcAverage},
                                          {u"COUNT", u"Count", TValueCalc::vcCount},
                                          {u"MAX", u"Max", TValueCalc::vcMax},
                                          {u"MIN", u"Min", TValueCalc::vcMin},
                                          {u"SUM", u"Sum", TValueCalc::vcSum}};

}  // namespace

TVisualItemLookup::TVisualItemLookup()
    : TVisualItemOf(u"Lookup", u"Loads a value from another table.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtStep, TVisualTarget::vtTablecalculation}) {
    // The hints stand at positions 0 to 12, the same numbers AddInput switches on, so a hint and
    // its case have to move together.
    LoadInput(kItemInputCount,
              {u"Additional filter.", u"Reserved, not used by now.", u"Reserved, not used by now.",
               u"Name of the lookup table.", u"Name of the lookup field.",
               u"Calculation: 'Average', 'Count', 'Max', 'Min' or 'Sum'.",
               u"Date offset. E.g. the lookup uses the month dimension and date offset of '-12'. The lookup will "
               u"calculate the values from last year.",
               u"Dimension in the query whose elements are to be used in the lookup. E.g. [Month],[Product]",
               u"Fixed items that should be used in the lookup. E.g. [Year].[2020],[Region].[North]",
               u"This input is used by the client. At client side it contains the names of filters. When the query "
               u"is send to the server, the client must replace the names with the filter items.",
               u"Date calculation: 'None', 'Year', 'YearToDate', 'EndOfYear', 'Rolling', 'OffsetYear', "
               u"'OffsetYearToDate' or 'EndOfOffsetYear'.",
               u"An attribute can be used as a filter. A dimension in the query contains an attribute. The "
               u"attribute name must be the same name as the filter dimension in the lookup table. The attribute "
               u"value contains the item name to be filtered. E.g. [Customer].[Product],[Customer].[Region].",
               u"An text field in the query can be used as a filter. The text field name must be the same name as "
               u"the filter dimension in the lookup table. The value of the text field contains the item name to "
               u"be filtered."});
}

// ---- Input lines ----------------------------------------------------------------------------

bool TVisualItemLookup::AddInput(THttpCommandStrings& output, TStringView value) {
    // The position alone gives a line its meaning, and the order matters: the field, the fixed
    // items and the lookup dimensions resolve against the table of position 3, and the fixed items
    // are shifted by the offset of position 6.
    const int32_t position = LastItemInput();
    if (position < kItemInputCount) return AddItemInput(output, value);
    if (!CheckInput(output, kInputCount)) return false;
    bool added = true;
    switch (position) {
        case 3:
            added = AddTable(output, value);
            break;
        case 4:
            added = AddField(output, value);
            break;
        case 5:
            added = AddValueCalc(output, value);
            break;
        case 6:
            added = AddDateOffset(output, value);
            break;
        case 7:
            added = AddTransfers(output, value);
            break;
        case 8:
        case 9:
            added = AddFixedItems(value);
            break;
        case 10:
            added = AddDateCalc(output, value);
            break;
        case 11:
            added = AddAttributes(output, value);
            break;
        case 12:
            added = AddStrings(output, value);
            break;
        default:  // reserved
            break;
    }
    // A rejected line does not move the position on.
    if (added) NextInput();
    return added;
}

// Collects the parameters that are the same for each row; Compute starts its filter key with them.
// Table number 12 and field index 3 give [Table].[12], a tab and [Field].[3].
void TVisualItemLookup::AddKey(TStringView name, TStringView value) {
    if (!FKey.empty()) FKey += u'\t';
    FKey += u'[';
    FKey += name;
    FKey += u"].[";
    FKey += value;
    FKey += u']';
}

bool TVisualItemLookup::AddTable(THttpCommandStrings& output, TStringView value) {
    // Each step falls back to null, so having no visual, no command or no fitting database ends in
    // the same error as an unknown table name.
    TDataCommand* command = Visual() ? Visual()->Command() : nullptr;
    auto* database = command ? dynamic_cast<TModelDatabase*>(command->Database().get()) : nullptr;
    auto* tables = database ? dynamic_cast<TTableList*>(database->DimensionUsers()) : nullptr;
    auto* table = tables ? static_cast<TTable*>(tables->FindNameHashIdentifier(value)) : nullptr;
    if (!table) {
        output.Error(u"Table not found.");
        output.Value(u"Table", value);
        return false;
    }
    // The read check comes before FCommand and FTable are set, so a table the command may not read
    // never becomes the lookup's table.
    if (!table->CheckRead(*command)) return false;
    FCommand = command;
    FTable = table;
    const TVisualReference* reference = Visual()->Reference();
    // Remembers whether the visual's reference writes the very storage this lookup reads; Call
    // then starts no new lookup while that write is under way.
    FWritten = reference && reference->WritesStorage(table->Storage());
    AddKey(u"Table", IntToStr(table->Number()));
    return true;
}

bool TVisualItemLookup::AddField(THttpCommandStrings& output, TStringView value) {
    // FindField fills FKind and FIndex directly. After a failure FIndex is set to -1, which Call
    // takes as having no field and answers with null.
    if (!FTable || !FTable->Storage().FindField(value, FKind, FIndex)) {
        FIndex = -1;
        output.Error(u"Lookup field not found.");
        output.Value(u"Field", value);
        return false;
    }
    AddKey(u"Field", IntToStr(FIndex));
    return true;
}

bool TVisualItemLookup::AddValueCalc(THttpCommandStrings& output, TStringView value) {
    // Upper-casing makes "sum" and "Sum" the same word, and both put "Sum" into the key.
    const TString word = StrUpper(value);
    for (const TValueCalcName& calc : kValueCalcs) {
        if (word != calc.Name) continue;
        FValueCalc = calc.Calc;
        AddKey(u"ValueCalc", calc.Key);
        return true;
    }
    output.Error(u"Invalid value calculation.");
    output.Value(u"Value Calculation", value);
    return false;
}

bool TVisualItemLookup::AddDateOffset(THttpCommandStrings& output, TStringView value) {
    // An empty line is valid: FDateOffset keeps its value and the key records None.
    if (value.empty()) {
        AddKey(u"DateOffset", u"None");
        return true;
    }
    if (!StrTryInteger(value, FDateOffset)) {
        output.Error(u"Invalid date offset.");
        output.Value(u"DateOffset", value);
        return false;
    }
    AddKey(u"DateOffset", value);
    return true;
}

bool TVisualItemLookup::AddTransfers(THttpCommandStrings& output, TStringView value) {
    TStringArray names;
    // These names are fields of the running query, not of the lookup table; their values in the
    // row become conditions on the lookup.
    ParseSplitComma(value, names);
    for (const TString& name : names) {
        TTransfer transfer;
        if (!Visual() || !Visual()->FindField(name, transfer.Kind, transfer.Index)) {
            output.Error(u"Field not found.");
            output.Value(u"Field", name);
            return false;
        }
        // RowKey and AddTransferItems handle just these three kinds. A field of another kind would
        // be passed over in both, so the lookup would ignore it without an error.
        if (transfer.Kind != TVisualKind::vkDimension && transfer.Kind != TVisualKind::vkString &&
            transfer.Kind != TVisualKind::vkVariable) {
            output.Error(u"Invalid field.");
            output.Value(u"Field", name);
            return false;
        }
        // The order is kept because PlanGroups and GroupResult go through the transfers by
        // position and pack their items into a key in this order.
        FTransfers.push_back(transfer);
    }
    return true;
}

// The items are resolved once, here, shifted by the date offset read so far; each lookup adds them
// as they are.
bool TVisualItemLookup::AddFixedItems(TStringView value) {
    if (value.empty() || !FTable || !FCommand) return true;
    // This selection only turns the text into items and is then dropped; no record is loaded here.
    TRecordSelection selection(FTable->Storage(), Dimensions(), *FCommand);
    if (!selection.ItemsFilter().AddItem(value, FDateOffset, true, false)) return false;
    TItemArray items;
    selection.ItemsFilter().GetItems(items, true, false);
    // The items are appended, not assigned, because input positions 8 and 9 both arrive here and
    // their items are to hold together.
    FItems.insert(FItems.end(), items.begin(), items.end());
    return true;
}

bool TVisualItemLookup::AddDateCalc(THttpCommandStrings& output, TStringView value) {
    // An empty name leaves FDateCalc as it is. A calculation other than dcNone also rules out the
    // grouped walk in PlanGroups, so each such lookup goes through Compute.
    const TString name = ParseTrimBracket(value);
    if (name.empty()) {
        AddKey(u"DateCalc", u"None");
        return true;
    }
    if (!DateParseCalc(name, FDateCalc)) {
        output.Error(u"Invalid date calc.");
        output.Value(u"Calc", value);
        return false;
    }
    AddKey(u"DateCalc", name);
    return true;
}

const TDimension* TVisualItemLookup::LookupDimension(TStringView name) const {
    // Null stands for both no table and a name the lookup table's levels do not know; the callers
    // report either as a lookup dimension that was not found. The level found on the way is not
    // needed.
    if (!FTable) return nullptr;
    int32_t level = -1;
    TDimension* dimension = nullptr;
    const TLevelDimensions levels(FTable->Storage(), Dimensions());
    return levels.FindDimensionAndDateTime(name, level, dimension) ? dimension : nullptr;
}

bool TVisualItemLookup::AddAttributes(THttpCommandStrings& output, TStringView value) {
    TStringArrayArray entries;
    ParseSplitList(value, entries);
    // An entry has two parts. For [Customer].[Region] the first names a dimension field of the
    // query and the second a dimension of the lookup table; RowKey later uses the second name as
    // the attribute's name as well.
    for (const TStringArray& parts : entries) {
        if (parts.size() != 2) {
            output.Error(u"Invalid lookup attribute.");
            return false;
        }
        TNamedItem attribute;
        TVisualKind kind = TVisualKind::vkNone;
        const TString name = StrTrim(parts[0]);
        if (!Visual() || !Visual()->FindField(name, kind, attribute.Index) || kind != TVisualKind::vkDimension) {
            output.Error(u"Dimension not found.");
            output.Value(u"Field", name);
            return false;
        }
        const TString lookupName = StrTrim(parts[1]);
        if (!(attribute.Dimension = LookupDimension(lookupName))) {
            output.Error(u"Lookup dimension not found.");
            output.Value(u"Dimension", lookupName);
            return false;
        }
        FAttributes.push_back(attribute);
    }
    return true;
}

bool TVisualItemLookup::AddStrings(THttpCommandStrings& output, TStringView value) {
    TStringArray names;
    ParseSplitComma(value, names);
    // One name serves twice here: it has to be a text field of the query and also a dimension of
    // the lookup table, whose item the text will name.
    for (const TString& name : names) {
        TNamedItem text;
        TVisualKind kind = TVisualKind::vkNone;
        if (!Visual() || !Visual()->FindField(name, kind, text.Index) || kind != TVisualKind::vkString) {
            output.Error(u"String not found.");
            output.Value(u"Field", name);
            return false;
        }
        if (!(text.Dimension = LookupDimension(name))) {
            output.Error(u"Lookup dimension not found.");
            output.Value(u"Dimension", name);
            return false;
        }
        FStrings.push_back(text);
    }
    return true;
}

// FTable must be set: it is dereferenced without a check, so callers test it first.
TDimensionList& TVisualItemLookup::Dimensions() const { return FTable->Database().Dimensions(); }

// ---- Running --------------------------------------------------------------------------------

void TVisualItemLookup::Compile(TVisualCompiler& compiler) const {
    // Only the additional filter is computed for each row. The other inputs were resolved into
    // members by AddInput and need no value slot.
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, kItemInputCount);
}

// values[0] brings the additional filter in and takes the result out. A row seen before is
// answered from FByRow; otherwise the grouped walk is tried, and Compute takes what that declines.
bool TVisualItemLookup::Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const {
    // A table's own visual runs long after the request that named the table and set the command:
    // neither is touched again.
    if (visual.Source() == TVisualSource::vsTable || !FTable || !FCommand || FIndex < 0) {
        values[0].SetNull();
        return true;
    }
    // The text must be taken before the slot is overwritten and before RowKey runs, which puts
    // FFilter at the front of the key.
    VisualVarToText(values[0], FFilter);
    // A row without its subject gives null here; going on would drop that condition and return a
    // value over too many records.
    if (!RowKey(visual, record)) {
        values[0].SetNull();
        return true;
    }
    auto found = FByRow.find(FRowKey);
    if (found == FByRow.end()) {
        // A record write reads the table it writes only in the check before its first change,
        // where every row is looked up: its runs find the values there, or none.
        if (FWritten && visual.Reference()->Writing()) {
            values[0].SetNull();
            return true;
        }
        TResult result;
        // PlanGroups has to come before GroupResult because it fills the group levels. A row with
        // an additional filter goes straight to Compute, since the groups are summed without that
        // text.
        if (!FFilter.empty() || !PlanGroups(visual) || !GroupResult(visual, record, result))
            Compute(visual, record, result);
        // The result is kept even when the filter did not hold, so an equal row later does not
        // repeat the failed attempt.
        found = FByRow.emplace(FRowKey, std::move(result)).first;
    }
    const TResult& result = found->second;
    if (result.Null)
        values[0].SetNull();
    else if (FKind == TStorageFieldKind::fkString)
        values[0].SetText(result.Text);
    else
        values[0].SetDouble(result.Number);
    return true;
}

bool TVisualItemLookup::RowKey(const TVisual& visual, const TVisualRecord& record) const {
    // Both members are reused from row to row. AddTransferItems reads FRowItems later in the same
    // call, so they must belong to the row being computed.
    FRowKey.clear();
    FRowItems.clear();
    AppendText(FRowKey, FFilter);
    for (const TTransfer& transfer : FTransfers) {
        const auto index = static_cast<size_t>(transfer.Index);
        switch (transfer.Kind) {
            case TVisualKind::vkDimension:
                // An index beyond the record's items counts as 0, the same as a row without an
                // item, so both share a key.
                AppendNumber(FRowKey, index < record.Items.size() ? record.Items[index] : 0);
                break;
            case TVisualKind::vkString:
                AppendText(FRowKey, index < record.Strings.size() ? TStringView(record.Strings[index]) : TStringView());
                break;
            case TVisualKind::vkVariable: {
                const TVisualVar& variable = visual.GetVariable(transfer.Index);
                if (variable.Kind == TVisualVarKind::Text)
                    AppendText(FRowKey, variable.Text);
                else
                    AppendText(FRowKey, VisualVarToText(variable));
                break;
            }
            default:
                break;
        }
    }
    // An attribute or text that names no item of the lookup dimension sets no condition; an empty
    // one, or a row without an item, leaves the lookup without its subject.
    const TVisualReference* reference = visual.Reference();
    // The row's item is found in the query's dimension, and its attribute named like the lookup
    // dimension gives the name to search there. A customer whose Region attribute is North adds
    // the item North of Region.
    for (const TNamedItem& attribute : FAttributes) {
        const auto level = static_cast<size_t>(attribute.Index);
        const int32_t number = level < record.Items.size() ? record.Items[level] : 0;
        const TDimension* dimension = number > 0 && reference
                                          ? static_cast<const TDimension*>(
                                                Dimensions().FindIdentifier(reference->FieldDimension(attribute.Index)))
                                          : nullptr;
        const TItem* item = dimension ? dimension->Items().FindItem(number) : nullptr;
        const TString name = item ? item->GetAttribute(attribute.Dimension->Name()) : TString();
        if (name.empty()) return false;
        TItem* lookup = attribute.Dimension->Items().FindItem(TStringView(name));
        // A name without an item is stored as null and as 0 in the key; AddTransferItems skips the
        // null.
        FRowItems.push_back(lookup);
        AppendNumber(FRowKey, lookup ? lookup->Number() : 0);
    }
    for (const TNamedItem& text : FStrings) {
        const auto index = static_cast<size_t>(text.Index);
        // An empty text ends the row key at once, unlike a text that names no item, which goes on
        // as null.
        if (index >= record.Strings.size() || record.Strings[index].empty()) return false;
        TItem* lookup = text.Dimension->Items().FindItem(TStringView(record.Strings[index]));
        FRowItems.push_back(lookup);
        AppendNumber(FRowKey, lookup ? lookup->Number() : 0);
    }
    return true;
}

bool TVisualItemLookup::AddFilter(TRecordSelection& selection, TStringView filter) const {
    if (filter.empty()) return true;
    TStringList lines;
    StrSplitLines(filter, lines);
    const TRecordItemFlags flags{0, true, false};
    for (const TString& line : lines) {
        TString name, value;
        ParseSplitAt(line, u'=', name, value);
        name = StrUpperTrim(name);
        // A line without "=", or with nothing before it, is taken whole as an item.
        if (line.find(u'=') == TString::npos || name.empty()) {
            // The offset passed is 0, so items of the additional filter are taken as written,
            // while the transfers get FDateOffset.
            if (!selection.ItemsFilter().AddItem(line, 0, true, false)) return false;
            continue;
        }
        // The name was trimmed and upper-cased, so "Filter" and "FILTER" are one option. A line
        // such as Limit=5 matches no branch and is passed over without making the filter fail.
        TRecordOption option = TRecordOption::roFilter;
        if (name == u"FILTER")
            option = TRecordOption::roFilter;
        else if (name == u"FILTERATTRIBUTE")
            option = TRecordOption::roFilterAttribute;
        else if (name == u"FILTERRANGE")
            option = TRecordOption::roFilterRange;
        else if (name == u"FILTERTREE")
            option = TRecordOption::roFilterTree;
        else if (name == u"FILTERTREEFACTOR")
            option = TRecordOption::roFilterTreeFactor;
        else if (name == u"FILTERFIELD")
            option = TRecordOption::roFilterField;
        else
            continue;
        if (!selection.Apply({option, value}, flags)) return false;
    }
    return true;
}

bool TVisualItemLookup::AddTransferItems(TRecordSelection& selection, const TVisual& visual,
                                         const TVisualRecord& record) const {
    TItemsFilterPlanner& filter = selection.ItemsFilter();
    // Turns the row's values into conditions on the selection. A false result means the filter
    // refused one of them, and Compute then gives no value for the row.
    for (const TTransfer& transfer : FTransfers) {
        const auto index = static_cast<size_t>(transfer.Index);
        switch (transfer.Kind) {
            case TVisualKind::vkDimension: {
                const int32_t number = index < record.Items.size() ? record.Items[index] : 0;
                // A row without an item, such as a total, sets no condition, so the lookup runs
                // over every item of that dimension.
                if (number <= 0 || !visual.Reference()) break;
                const auto* dimension = static_cast<const TDimension*>(
                    Dimensions().FindIdentifier(visual.Reference()->FieldDimension(transfer.Index)));
                TItem* item = dimension ? dimension->Items().FindItem(number) : nullptr;
                if (item && !filter.AddItem(*item, FDateOffset, false)) return false;
                break;
            }
            case TVisualKind::vkString:
                if (index < record.Strings.size() && !filter.AddItem(record.Strings[index], FDateOffset, true, false))
                    return false;
                break;
            case TVisualKind::vkVariable:
                if (!filter.AddItem(VisualVarToText(visual.GetVariable(transfer.Index)), FDateOffset, true, false))
                    return false;
                break;
            default:
                break;
        }
    }
    // These items come from the attributes and texts that RowKey resolved for this same row.
    for (TItem* item : FRowItems)
        if (item && !filter.AddItem(*item, FDateOffset, false)) return false;
    return true;
}

// The filter's key holds the additional filter's text: its field conditions select records no
// item names, so rows that differ only there must not share a lookup.
void TVisualItemLookup::Compute(const TVisual& visual, const TVisualRecord& record, TResult& result) const {
    THttpCommandStrings& output = FCommand->Output();
    // The output belongs to the request. Its line count is noted here so that the lines added by
    // this lookup can be told apart and removed at the end.
    const size_t lines = output.Count();
    TRecordSelection selection(FTable->Storage(), Dimensions(), *FCommand);
    bool valid = AddFilter(selection, FFilter) && AddTransferItems(selection, visual, record);
    TString key = FKey;
    key += u"\t[Filter].[";
    key += FFilter;
    key += u"]\t";
    // The selection's key is taken before the fixed items go in. They are the same for each row
    // and would not tell two rows apart.
    key += selection.ItemsFilter().LookupKey();
    // After a failure the key describes only the conditions added up to that point, so it must not
    // be used to find a stored result.
    const auto known = valid ? FByFilter.find(key) : FByFilter.end();
    if (known != FByFilter.end()) {
        // Different rows can end in the same filter: a row with item 0 and one whose item number
        // is not found both add no condition for that transfer.
        result = known->second;
    } else {
        if (valid) valid = selection.ItemsFilter().AddItems(FItems, 0, false);
        if (valid) {
            // The filter is consolidated, closed and loaded before the field is read. LoadGroups
            // takes the same steps, which keeps both ways selecting the same records.
            selection.ItemsFilter().Consolidate(0, FDateCalc);
            selection.Close(false);
            selection.Load(false);
            LookupField(FTable->Storage(), selection, FKind, FIndex, FValueCalc, result.Number, result.Text);
            ++FLookups;
        }
        // A filter that does not hold gives no value; its error is no error of the request.
        if (!valid || output.Count() > lines) {
            // LookupField may already have written here before the added output lines showed the
            // failure, so both values are reset. Such a result is not stored under the filter key.
            result.Number = 0;
            result.Text.clear();
        } else {
            FByFilter.emplace(std::move(key), result);
        }
    }
    while (output.Count() > lines) output.Delete(output.Count() - 1);
}

// ---- The grouped lookup ----------------------------------------------------------------------

// A row per (customer, year) asking for the year before would otherwise select and walk the lookup
// table once per row; one walk that sums every key answers them all, as a join of grouped sums
// would. It is planned only where a row's lookup selects exactly the records whose items on the
// transfers' levels are the row's (shifted by the date offset on the date dimension), so that
// both ways give the same values.
bool TVisualItemLookup::PlanGroups(const TVisual& visual) const {
    // A negative FGrouped means undecided, 0 refused and 1 planned. The decision rests on the
    // parameters and not on the row, so it is made once.
    if (FGrouped >= 0) return FGrouped == 1;
    // Refusal is recorded first, so each early return below leaves the decision made.
    FGrouped = 0;
    const TVisualReference* reference = visual.Reference();
    // At most two transfers fit, because the group key packs one 32-bit item number per transfer
    // into 64 bits. Attributes, texts and date calculations set conditions the key cannot express.
    if (!reference || FKind != TStorageFieldKind::fkDouble || FDateCalc != TDateCalc::dcNone || !FAttributes.empty() ||
        !FStrings.empty() || FTransfers.empty() || FTransfers.size() > 2)
        return false;
    const TLevelDimensions levels(FTable->Storage(), Dimensions());
    THttpCommandStrings ignored;
    bool dateMain = false;
    std::vector<TGroupLevel> groupLevels;
    for (const TTransfer& transfer : FTransfers) {
        if (transfer.Kind != TVisualKind::vkDimension) return false;
        TGroupLevel group;
        group.Dimension =
            static_cast<const TDimension*>(Dimensions().FindIdentifier(reference->FieldDimension(transfer.Index)));
        bool conversion = false;
        if (!group.Dimension || !levels.ParseDimension(*group.Dimension, group.Level, conversion, ignored))
            return false;
        // Two date dimensions fail each lookup; the per-row way answers that.
        group.DateMain = group.Dimension->IsDateMain();
        if (group.DateMain && dateMain) return false;
        dateMain = dateMain || group.DateMain;
        // Two transfers on one level would both restrict the same stored item, which two separate
        // parts of the key cannot stand for.
        for (const TGroupLevel& other : groupLevels)
            if (other.Level == group.Level) return false;
        // The lookup table may store another dimension on this level than the one asked for, say
        // days where the row has months. Stored items are then converted before they enter the
        // key.
        if (conversion) {
            const TDimension* source = levels.Dimension(group.Level);
            if (!source) return false;
            group.Conversion = SharedConversion(*source, *group.Dimension);
        }
        groupLevels.push_back(std::move(group));
    }
    // A fixed item on a transfer's level widens the row's condition there rather than narrowing it.
    for (const TItem* item : FItems) {
        // With a date transfer present, a fixed date item is refused whatever its level, since the
        // row's date would no longer be the only date condition.
        if (!item || (dateMain && item->Dimension()->IsDateMain())) return false;
        int32_t level = -1;
        bool conversion = false;
        if (!levels.ParseDimension(*item->Dimension(), level, conversion, ignored)) return false;
        for (const TGroupLevel& group : groupLevels)
            if (group.Level == level) return false;
    }
    // The levels are stored only once everything has passed, in the order of FTransfers, so
    // GroupResult can use one position for both.
    FGroupLevels = std::move(groupLevels);
    FGrouped = 1;
    return true;
}

void TVisualItemLookup::LoadGroups(const TVisual& visual) const {
    // Set before the work, so that a failure below is not tried again for each row.
    FGroupsLoaded = true;
    THttpCommandStrings& output = FCommand->Output();
    const size_t lines = output.Count();
    // Only the fixed items restrict this walk. The transfers' conditions are left out because the
    // key sorts the records by them instead.
    TRecordSelection selection(FTable->Storage(), Dimensions(), *FCommand);
    if (selection.ItemsFilter().AddItems(FItems, 0, false)) {
        selection.ItemsFilter().Consolidate(0, FDateCalc);
        selection.Close(false);
        selection.Load(false);
    }
    // Fixed items that do not hold give no value, as they give none to each row's own lookup.
    if (output.Count() > lines) {
        while (output.Count() > lines) output.Delete(output.Count() - 1);
        // FGroups stays empty, so GroupResult finds no key and answers with an empty group.
        return;
    }
    const TTableStorage& storage = FTable->Storage();
    // Packs the items in the order of the transfers, the first in the upper half: items 7 and 2021
    // give 7 * 2^32 + 2021. GroupResult must pack in the same way or no key will match.
    const auto key = [this](const int32_t* items) {
        uint64_t packed = 0;
        for (const TGroupLevel& group : FGroupLevels) {
            const int32_t item = items[group.Level];
            packed = packed << 32 | static_cast<uint32_t>(group.Conversion ? group.Conversion->Convert(item) : item);
        }
        return packed;
    };
    // The ordering comes before the first level's size is read and the walk is split, because the
    // parts are ranges of that level's nodes.
    storage.Order();
    // Where the key holds the first level's item as it is, no two subtrees of the root share a
    // key: parts of the walk split by the first level then aggregate their keys whole, each in
    // the walk's order, and the same sums come out bit for bit as from one walk.
    const bool firstLevel = std::any_of(FGroupLevels.begin(), FGroupLevels.end(),
                                        [](const TGroupLevel& group) { return group.Level == 0 && !group.Conversion; });
    const uint32_t nodes = storage.DimensionsCount() == 0 ? 0 : storage.LevelSize(0);
    // If the first level were converted, say from days to months, two parts could each hold some
    // of one month, so a single thread then walks it all.
    const int32_t threads = firstLevel ? visual.Threads(static_cast<int64_t>(storage.Count())) : 1;
    // A few parts per thread, so that one of many records holds up no others.
    const size_t parts = threads > 1 ? std::max<size_t>(1, std::min<size_t>(size_t(threads) * 4, nodes)) : 1;
    std::vector<std::unordered_map<uint64_t, TGroupValue>> partGroups(parts);
    // Each part starts where the one before it ends. Two threads and 20 nodes give 8 parts with
    // the bounds 0, 2, 5, 7, 10, 12, 15, 17 and 20; the 64-bit product keeps large node counts
    // from overflowing.
    const auto load = [&](size_t part) {
        std::unordered_map<uint64_t, TGroupValue>& groups = partGroups[part];
        // The records of a key mostly follow each other in the walk's order: the last group is kept.
        uint64_t lastKey = 0;
        // Null marks that no group is kept yet, as 0 can be a real key. The pointer outlives later
        // insertions, since an unordered_map does not move its elements when it rehashes.
        TGroupValue* last = nullptr;
        storage.WalkPart(
            static_cast<uint32_t>(uint64_t(nodes) * part / parts),
            static_cast<uint32_t>(uint64_t(nodes) * (part + 1) / parts),
            [&](int32_t level, int32_t item) { return selection.Admits(level, item); },
            [&](const int32_t* items, uint32_t record) {
                if (!selection.CheckFields(items, record)) return;
                const double value = storage.DoubleValue(record, FIndex);
                // A record without a value is not counted either: 4, no value and 8 average to 6,
                // not to 4.
                if (value == NoDoubleValue) return;
                const uint64_t packed = key(items);
                if (!last || packed != lastKey) {
                    last = &groups[packed];
                    lastKey = packed;
                }
                // A count of 0 marks the first value, which replaces the initial number. Without
                // this the maximum of -5 and -3 would come out as 0.
                if (FValueCalc == TValueCalc::vcMax)
                    last->Number = last->Count == 0 ? value : std::max(last->Number, value);
                else if (FValueCalc == TValueCalc::vcMin)
                    last->Number = last->Count == 0 ? value : std::min(last->Number, value);
                else
                    last->Number += value;
                ++last->Count;
            });
    };
    if (parts == 1) {
        load(0);
        FGroups = std::move(partGroups.front());
        return;
    }
    // Each part writes to its own map only, so the parts need no lock between them.
    ForEachPart(parts, load);
    // The parts' keys are apart: one map takes them all.
    size_t keys = 0;
    for (const auto& groups : partGroups) keys += groups.size();
    FGroups.reserve(keys);
    // merge leaves a key that is already present behind in its source instead of adding the two
    // groups, so this relies on no key occurring in two parts.
    for (auto& groups : partGroups) FGroups.merge(groups);
}

bool TVisualItemLookup::GroupResult(const TVisual& visual, const TVisualRecord& record, TResult& result) const {
    // Answers a row from the groups. Returning false hands the row to Compute, and this happens
    // before any group is loaded, so a query of totals alone does not start the walk.
    uint64_t packed = 0;
    for (size_t at = 0; at < FTransfers.size(); ++at) {
        const auto index = static_cast<size_t>(FTransfers[at].Index);
        const TGroupLevel& group = FGroupLevels[at];
        const int32_t number = index < record.Items.size() ? record.Items[index] : 0;
        // A row without an item on the level (a total) looks up every item of it.
        TItem* item = number > 0 ? group.Dimension->Items().FindItem(number) : nullptr;
        if (!item) return false;
        // The shift is applied to the row's item, not to the stored records. With an offset of -12
        // months, a row of March 2021 reads the group of March 2020.
        if (group.DateMain && FDateOffset != 0) {
            const TModelDatabase* database = group.Dimension->Database();
            item = OffsetItem(*item, FDateOffset, database ? database->OffsetMonth() : 1);
        }
        packed = packed << 32 | static_cast<uint32_t>(item->Number());
    }
    if (!FGroupsLoaded) LoadGroups(visual);
    ++FLookups;
    const auto found = FGroups.find(packed);
    // A key without records gives an empty group, so its count is 0 and the average below must not
    // divide by it.
    const TGroupValue value = found != FGroups.end() ? found->second : TGroupValue();
    switch (FValueCalc) {
        case TValueCalc::vcCount:
            result.Number = static_cast<double>(value.Count);
            break;
        case TValueCalc::vcAverage:
            result.Number = value.Count == 0 ? 0.0 : value.Number / static_cast<double>(value.Count);
            break;
        default:
            // Sum, maximum and minimum were already completed in Number during the walk.
            result.Number = value.Number;
            break;
    }
    return true;
}

// ---- Showing and files ----------------------------------------------------------------------

int32_t TVisualItemLookup::ShowItemVisual(TVisualPairs& pairs) const {
    // Only the additional filter is shown, under the name held by its input; the result is the
    // number of pairs added.
    pairs.emplace_back(u"ItemInput", ItemInputs()[0].Name);
    return 1;
}

// Only the id of the item that feeds the additional filter is kept, so that the group links again
// on loading; the parameters name objects of one request.
bool TVisualItemLookup::LoadFile(TFileReader& reader, int32_t) { return reader.ReadString(ItemInputs()[0].Name); }

// Writes exactly the one string that LoadFile reads; the two have to change together or later
// reads from the file would be out of step.
void TVisualItemLookup::SaveFile(TFileWriter& writer) const { writer.WriteString(ItemInputs()[0].Name); }

}  // namespace molvex

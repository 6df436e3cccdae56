#include "model/tables/query/RecordRequest.h"

#include <array>
#include <charconv>
#include <iterator>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/subtables/SubtableList.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"
#include "model/tables/query/RecordSelection.h"
#include "security/User.h"

namespace molvex {

namespace {

using O = TRecordOption;
using K = TSelectParameterKind;
using V = TValueCalc;

// Every record parameter by its name, with the select a column parameter makes.
struct TRecordOptionName {
    const char16_t* Name;
    TRecordOption Option;
    TSelectParameterKind Select = K::spNone;
    TValueCalc ValueCalc = V::vcSum;
};

constexpr TRecordOptionName kRecordOptions[] = {
    {u"Average", O::roAverage, K::spField, V::vcAverage},
    {u"CalcDouble", O::roCalcDouble, K::spCalcDouble, V::vcScript},
    {u"CalcString", O::roCalcString, K::spCalcString, V::vcScript},
    {u"Change", O::roChange},
    {u"Copy", O::roCopy},
    {u"Count", O::roCount, K::spField, V::vcCount},
    {u"CountItems", O::roCountItems, K::spField, V::vcCountItems},
    {u"Dimension", O::roDimension, K::spDimension, V::vcSet},
    {u"DimensionAttribute", O::roDimensionAttribute},
    {u"DimensionString", O::roDimensionString},
    {u"Distribution", O::roDistribution},
    {u"Factor", O::roFactor},
    {u"Field", O::roField, K::spField, V::vcSet},
    {u"Filter", O::roFilter},
    {u"FilterAttribute", O::roFilterAttribute},
    {u"FilterField", O::roFilterField},
    {u"FilterRange", O::roFilterRange},
    {u"FilterTree", O::roFilterTree},
    {u"FilterTreeFactor", O::roFilterTreeFactor},
    {u"GroupAverage", O::roGroupAverage, K::spGroup, V::vcAverage},
    {u"GroupCount", O::roGroupCount, K::spGroup, V::vcCount},
    {u"GroupCountItems", O::roGroupCountItems, K::spGroup, V::vcCountItems},
    {u"GroupMax", O::roGroupMax, K::spGroup, V::vcMax},
    {u"GroupMin", O::roGroupMin, K::spGroup, V::vcMin},
    {u"GroupSum", O::roGroupSum, K::spGroup, V::vcSum},
    {u"Item", O::roItem},
    {u"LookupFilter", O::roLookupFilter},
    {u"LookupFilterAttribute", O::roLookupFilterAttribute},
    {u"LookupFilterField", O::roLookupFilterField},
    {u"LookupFilterRange", O::roLookupFilterRange},
    {u"LookupFilterTree", O::roLookupFilterTree},
    {u"LookupSubtable", O::roLookupSubtable},
    {u"Max", O::roMax, K::spField, V::vcMax},
    {u"Min", O::roMin, K::spField, V::vcMin},
    {u"Percent", O::roPercent},
    {u"Sort", O::roSort},
    {u"Subtable", O::roSubtable},
    {u"Sum", O::roSum, K::spField, V::vcSum},
    {u"Tablecalculation", O::roTablecalculation},
    {u"Target", O::roTarget},
    {u"TotalDimension", O::roTotalDimension, K::spTotalDimension, V::vcSet},
    {u"Value", O::roValue},
};

// The value of a switch as the command gives it: its first line, else its declared default;
// nothing when neither is there or when the command declares other parameters but not this one.
class TSwitchReader {
public:
    explicit TSwitchReader(const TDataCommand& command) : FCommand(command) {}

    std::optional<TString> Value(TStringView name) const {
        if (FCommand.Parameters().Count() > 0 && !FCommand.Declares(name)) return std::nullopt;
        if (FCommand.Given(name)) return FCommand.Text(name);
        TString value = FCommand.Text(name);
        if (value.empty()) return std::nullopt;
        return value;
    }
    void Switch(TStringView name, bool& value) const {
        const std::optional<TString> text = Value(name);
        if (!text) return;
        const TString word = StrUpperTrim(*text);
        if (word == u"TRUE") value = true;
        if (word == u"FALSE") value = false;
    }
    // A number as the command core reads an Int64 parameter: a text that is no number counts as 0.
    void Number(TStringView name, int64_t& value) const {
        const std::optional<TString> text = Value(name);
        if (!text) return;
        const std::string digits = StrToUtf8(StrTrim(*text));
        value = 0;
        int64_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size()) value = number;
    }
    void Integer(TStringView name, int32_t& value) const {
        const std::optional<TString> text = Value(name);
        if (!text) return;
        value = 0;
        StrTryInteger(StrTrim(*text), value);
    }
    void Text(TStringView name, TString& value) const {
        if (std::optional<TString> text = Value(name)) value = std::move(*text);
    }
    void Texts(TStringView name, TStringList& values) const {
        if (FCommand.Parameters().Count() > 0 && !FCommand.Declares(name)) return;
        values = FCommand.Texts(name);
    }
    // Only a given line counts.
    void Given(TStringView name, std::optional<TString>& value) const {
        if (FCommand.Parameters().Count() > 0 && !FCommand.Declares(name)) return;
        if (FCommand.Given(name)) value = FCommand.Text(name);
    }

private:
    const TDataCommand& FCommand;
};

}  // namespace

TRecordRequest TRecordRequest::Bind(const TDataCommand& command) {
    TRecordRequest request;
    request.User = CommandUser(command);
    // The names the command may give, RECORD last: one ordered read gives every line of them.
    std::vector<TStringView> names;
    std::vector<const TRecordOptionName*> options;
    const bool declared = command.Parameters().Count() > 0;
    for (const TRecordOptionName& option : kRecordOptions) {
        if (declared && !command.Declares(option.Name)) continue;
        names.push_back(option.Name);
        options.push_back(&option);
    }
    const size_t record = names.size();
    if (!declared || command.Declares(u"Record")) names.push_back(u"Record");
    for (const TDataCommand::TParameterLine& line : command.ParameterLines(names)) {
        if (line.Name == record) {
            request.Records.push_back(line.Value);
            continue;
        }
        const TRecordOptionName& option = *options[line.Name];
        request.Parameters.push_back({option.Option, TString(line.Value), option.Select, option.ValueCalc});
    }

    const TSwitchReader read(command);
    TRecordSwitches& switches = request.Switches;
    read.Switch(u"AddName", switches.AddName);
    read.Switch(u"NameWhenEmpty", switches.NameWhenEmpty);
    read.Switch(u"Nulls", switches.Nulls);
    read.Switch(u"Parallel", switches.Parallel);
    read.Number(u"MaxRecords", switches.MaxRecords);
    read.Number(u"StartRecord", switches.StartRecord);
    read.Text(u"Find", switches.Find);
    read.Switch(u"NullFactor", switches.NullFactor);
    read.Switch(u"Adjust", switches.Adjust);
    read.Switch(u"CreateItems", switches.CreateItems);
    read.Switch(u"GroupsToFilters", switches.GroupsToFilters);
    read.Switch(u"Add", switches.Add);
    read.Switch(u"Check", switches.Check);
    read.Switch(u"Create", switches.Create);
    read.Switch(u"NeedAllDimensions", switches.NeedAllDimensions);
    read.Text(u"Tree", switches.Tree);
    read.Text(u"Subtree", switches.Subtree);
    read.Text(u"Format", switches.Format);
    read.Texts(u"TreeItem", switches.TreeItems);
    read.Given(u"Formula", switches.Formula);
    read.Integer(u"Level", switches.Level);
    read.Switch(u"SumsOnly", switches.SumsOnly);
    read.Switch(u"Invisibles", switches.Invisibles);
    read.Switch(u"ItemFactor", switches.ItemFactor);
    read.Switch(u"SubtreeExpand", switches.SubtreeExpand);
    read.Text(u"GrandtotalPosition", switches.GrandtotalPosition);
    read.Text(u"TotalPosition", switches.TotalPosition);
    read.Text(u"TotalTextFormat", switches.TotalTextFormat);
    read.Switch(u"TotalOnly", switches.TotalOnly);
    read.Given(u"DateCalc", switches.DateCalc);
    read.Text(u"Dimension", switches.Dimension);
    // Only a command made internally gets here with a date offset that is no integer: it counts as 0
    // until an operation that refuses it asks (CheckDateOffset).
    if (const std::optional<TString> offset = read.Value(u"DateOffset");
        offset && !StrTryInteger(StrTrim(*offset), switches.DateOffset)) {
        switches.DateOffset = 0;
        request.FBadDateOffset = *offset;
    }
    return request;
}

bool TRecordRequest::CheckDateOffset(THttpCommandStrings& output) const {
    if (!FBadDateOffset) return true;
    int32_t offset = 0;
    return ParseDateOffset(output, *FBadDateOffset, offset);
}

bool TRecordRequest::FindSubtable(THttpCommandStrings& output, const TTable* table, TStringView name,
                                  const TSubtable*& subtable) {
    subtable = nullptr;
    if (StrTrimView(name).empty()) return true;
    if (table) subtable = table->Subtables().FindSubtable(name);
    if (subtable) return true;
    output.Error(u"Not found.");
    output.Value(u"Subtable", name);
    return false;
}

void TRecordRequest::SubtableItems(const TSubtable& subtable, TItemArray& items) {
    items.clear();
    for (size_t index = 0; index < subtable.FilterCount(); ++index) {
        const TItemList& list = subtable.FilterDimension(index).Items();
        for (const int32_t number : subtable.FilterItems(index))
            if (TItem* item = list.FindItem(number)) items.push_back(item);
    }
}

bool TRecordRequest::FindTablecalculation(THttpCommandStrings& output, const TTable* table, TStringView name,
                                          const TTablecalculation*& tablecalculation) {
    tablecalculation = nullptr;
    if (StrTrimView(name).empty()) return true;
    if (table) tablecalculation = table->Tablecalculations().FindTablecalculation(name);
    if (tablecalculation) return true;
    output.Error(u"Not found.");
    output.Value(u"Tablecalculation", name);
    return false;
}

TStringList TRecordRequest::VisualLines(const TDataCommand& command, const TTable* table) {
    TStringList lines = command.Input().Lines();
    // A command that declares its parameters without this one (Consolidate Tree Item) names none.
    if (!table || (command.Parameters().Count() > 0 && !command.Declares(u"Tablecalculation"))) return lines;
    const TStringList names = command.Texts(u"Tablecalculation");
    if (names.empty()) return lines;
    if (const TTablecalculation* tablecalculation = table->Tablecalculations().FindTablecalculation(names.back())) {
        const TStringList stored = tablecalculation->VisualLines();
        lines.insert(lines.end(), stored.begin(), stored.end());
    }
    return lines;
}

bool TRecordRequest::Apply(const TTable* table, TRecordSelection* selection, const TRecordItemFlags& flags,
                           THttpCommandStrings& output, const std::function<bool(const TRecordParameter&)>& own,
                           const std::function<bool(const TSubtable&)>& place) const {
    for (const TRecordParameter& parameter : Parameters) {
        bool done = true;
        switch (parameter.Option) {
            case O::roFilter:
            case O::roFilterAttribute:
            case O::roFilterField:
            case O::roFilterRange:
            case O::roFilterTree:
            case O::roFilterTreeFactor:
                done = selection ? selection->Apply(parameter, flags) : own(parameter);
                break;
            case O::roSubtable: {
                const TSubtable* subtable = nullptr;
                done = FindSubtable(output, table, parameter.Text, subtable);
                if (!done) break;
                if (selection)
                    selection->ApplySubtable(subtable);
                else if (subtable && place)
                    done = place(*subtable);
                break;
            }
            case O::roTablecalculation: {
                const TTablecalculation* tablecalculation = nullptr;
                done = FindTablecalculation(output, table, parameter.Text, tablecalculation);
                break;
            }
            default:
                done = own(parameter);
                break;
        }
        if (!done) return false;
    }
    return true;
}

}  // namespace molvex

#include "model/tables/RecordSelection.h"

#include <array>
#include <charconv>
#include <deque>
#include <iterator>
#include <unordered_map>

#include "command/DataCommand.h"
#include "command/HttpCommandParameter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

struct TRecordOptionName {
    const char16_t* Name;
    TRecordOption Option;
};

constexpr TRecordOptionName kRecordOptions[] = {
    {u"Add", TRecordOption::roAdd},
    {u"Average", TRecordOption::roAverage},
    {u"CalcDouble", TRecordOption::roCalcDouble},
    {u"CalcString", TRecordOption::roCalcString},
    {u"Change", TRecordOption::roChange},
    {u"Check", TRecordOption::roCheck},
    {u"Copy", TRecordOption::roCopy},
    {u"Count", TRecordOption::roCount},
    {u"CountItems", TRecordOption::roCountItems},
    {u"DateOffset", TRecordOption::roDateOffset},
    {u"Dimension", TRecordOption::roDimension},
    {u"Distribution", TRecordOption::roDistribution},
    {u"Factor", TRecordOption::roFactor},
    {u"Field", TRecordOption::roField},
    {u"Filter", TRecordOption::roFilter},
    {u"FilterAttribute", TRecordOption::roFilterAttribute},
    {u"FilterField", TRecordOption::roFilterField},
    {u"FilterRange", TRecordOption::roFilterRange},
    {u"FilterTree", TRecordOption::roFilterTree},
    {u"FilterTreeFactor", TRecordOption::roFilterTreeFactor},
    {u"GroupAverage", TRecordOption::roGroupAverage},
    {u"GroupCount", TRecordOption::roGroupCount},
    {u"GroupCountItems", TRecordOption::roGroupCountItems},
    {u"GroupMax", TRecordOption::roGroupMax},
    {u"GroupMin", TRecordOption::roGroupMin},
    {u"GroupSum", TRecordOption::roGroupSum},
    {u"Item", TRecordOption::roItem},
    {u"Max", TRecordOption::roMax},
    {u"Min", TRecordOption::roMin},
    {u"Percent", TRecordOption::roPercent},
    {u"Record", TRecordOption::roRecord},
    {u"Sort", TRecordOption::roSort},
    {u"Subtable", TRecordOption::roSubtable},
    {u"Sum", TRecordOption::roSum},
    {u"Tablecalculation", TRecordOption::roTablecalculation},
    {u"Target", TRecordOption::roTarget},
    {u"TotalDimension", TRecordOption::roTotalDimension},
    {u"Value", TRecordOption::roValue},
};

// The switches read once, from the first line of their name wherever it stands.
enum class TRecordSwitch : uint8_t {
    rsAddName,
    rsNameWhenEmpty,
    rsNulls,
    rsParallel,
    rsMaxRecords,
    rsStartRecord,
    rsFind,
    rsNullFactor,
    rsAdjust,
    rsGroupsToFilters,
    rsCreateItems,
    rsAdd,
    rsCheck
};
constexpr size_t kSwitchCount = static_cast<size_t>(TRecordSwitch::rsCheck) + 1;

constexpr const char16_t* kSwitchNames[kSwitchCount] = {
    u"AddName",    u"NameWhenEmpty", u"Nulls",           u"Parallel",    u"MaxRecords", u"StartRecord", u"Find",
    u"NullFactor", u"Adjust",        u"GroupsToFilters", u"CreateItems", u"Add",        u"Check"};

// What a line's key (StrKeyName) stands for: a walked option, a switch, or both.
struct TRecordKey {
    int Option = -1;
    int Switch = -1;
};

// Every key a line may carry, each name's own and its short name's, normalised once: a request
// has thousands of lines, and the names would otherwise be normalised again for each of them.
// The first name of a key keeps it, as the names were tried in their order.
class TRecordKeys {
public:
    TRecordKeys() {
        for (size_t index = 0; index < std::size(kRecordOptions); ++index)
            Add(kRecordOptions[index].Name, true, static_cast<int>(index));
        for (size_t index = 0; index < kSwitchCount; ++index) Add(kSwitchNames[index], false, static_cast<int>(index));
    }

    const TRecordKey* Find(TStringView key) const {
        const auto found = FKeys.find(key);
        return found == FKeys.end() ? nullptr : &found->second;
    }

private:
    void Add(TStringView name, bool option, int index) {
        Note(StrUpperAlnum(name), option, index);
        const TString shortName = ParameterShortName(name);
        if (!shortName.empty()) Note(StrUpperAlnum(shortName), option, index);
    }
    void Note(TString key, bool option, int index) {
        FTexts.push_back(std::move(key));
        int& slot = option ? FKeys[FTexts.back()].Option : FKeys[FTexts.back()].Switch;
        if (slot < 0) slot = index;
    }

    // A deque keeps its texts in place, so the map's views stay valid.
    std::deque<TString> FTexts;
    std::unordered_map<TStringView, TRecordKey> FKeys;
};

// Longer than any key of TRecordKeys: a line whose key is longer names none of them.
constexpr size_t kMaxKeyLength = 32;

// StrKeyName of the line into the buffer, without allocating; false when it is too long to be a
// record key.
bool LineKey(TStringView line, char16_t (&buffer)[kMaxKeyLength], TStringView& key) {
    const TStringView name = line.substr(0, line.find(u'='));
    size_t length = 0;
    for (char16_t c : name) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) continue;
        if (length == kMaxKeyLength) return false;
        buffer[length++] = c;
    }
    key = TStringView(buffer, length);
    return true;
}

TStringView ValuePart(TStringView line) {
    const size_t eq = line.find(u'=');
    return eq == TStringView::npos ? TStringView() : line.substr(eq + 1);
}

// On only for "TRUE" (the word the command core makes of every Boolean word), or off only for
// "FALSE"; its default when not given.
// A record count or number as the command core reads a 64-bit parameter; a text that is no
// number counts as 0.
int64_t RecordCount(TStringView value) {
    const std::string text = StrToUtf8(StrTrim(value));
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool SwitchOn(const TString* line) { return line && StrUpperTrim(ValuePart(*line)) == u"TRUE"; }
bool SwitchOff(const TString* line) { return line && StrUpperTrim(ValuePart(*line)) == u"FALSE"; }

}  // namespace

TRecordSelectionOptions TRecordSelectionOptions::Read(const TDataCommand& command) {
    TRecordSelectionOptions options;
    // The walk keeps the order of the lines across parameters of different names, which the typed
    // readers (one name at a time) cannot give; it notes the switches' first lines on the way, so
    // that the lines are walked once.
    static const TRecordKeys keys;
    std::array<const TString*, kSwitchCount> switches{};
    const THttpCommandStrings& input = command.Input();
    char16_t buffer[kMaxKeyLength];
    for (size_t line = 1; line < input.Count(); ++line) {
        TStringView key;
        if (!LineKey(input[line], buffer, key)) continue;
        const TRecordKey* found = keys.Find(key);
        if (!found) continue;
        if (found->Option >= 0) {
            const TRecordOption option = kRecordOptions[static_cast<size_t>(found->Option)].Option;
            if (option == TRecordOption::roRecord)
                options.Records.push_back(ValuePart(input[line]));
            else
                options.Parameters.push_back({option, TString(ValuePart(input[line]))});
        }
        if (found->Switch >= 0 && !switches[static_cast<size_t>(found->Switch)])
            switches[static_cast<size_t>(found->Switch)] = &input[line];
    }
    const auto given = [&](TRecordSwitch name) { return switches[static_cast<size_t>(name)]; };
    using S = TRecordSwitch;
    options.AddName = !SwitchOff(given(S::rsAddName));
    options.NameWhenEmpty = !SwitchOff(given(S::rsNameWhenEmpty));
    options.Nulls = !SwitchOff(given(S::rsNulls));
    options.Parallel = !SwitchOff(given(S::rsParallel));
    if (const TString* line = given(S::rsMaxRecords)) options.MaxRecords = RecordCount(ValuePart(*line));
    if (const TString* line = given(S::rsStartRecord)) options.StartRecord = RecordCount(ValuePart(*line));
    // Not given, the text is the parameter's declared default.
    const TString* find = given(S::rsFind);
    options.Find = find ? TString(ValuePart(*find)) : command.Text(u"Find");
    options.NullFactor = !SwitchOff(given(S::rsNullFactor));
    options.Adjust = !SwitchOff(given(S::rsAdjust));
    options.GroupsToFilters = SwitchOn(given(S::rsGroupsToFilters));
    options.CreateItems = SwitchOn(given(S::rsCreateItems));
    options.Add = SwitchOn(given(S::rsAdd));
    options.Check = SwitchOn(given(S::rsCheck));
    return options;
}

TRecordSelection::TRecordSelection(TStorage& storage, TDimensionList& dimensions, TDataCommand& command)
    : FCommand(command),
      FLevels(storage, dimensions),
      FItemsFilter(FLevels, dimensions, command),
      FFieldsFilter(storage),
      FFieldsParser(FLevels, FFieldsFilter) {}

bool TRecordSelection::IsSelection(TRecordOption option) {
    switch (option) {
        case TRecordOption::roFilter:
        case TRecordOption::roFilterAttribute:
        case TRecordOption::roFilterField:
        case TRecordOption::roFilterRange:
        case TRecordOption::roFilterTree:
        case TRecordOption::roFilterTreeFactor:
        case TRecordOption::roSubtable:
            return true;
        default:
            return false;
    }
}

bool TRecordSelection::IsValueColumn(TRecordOption option) {
    switch (option) {
        case TRecordOption::roAverage:
        case TRecordOption::roCount:
        case TRecordOption::roCountItems:
        case TRecordOption::roMax:
        case TRecordOption::roMin:
        case TRecordOption::roSum:
        case TRecordOption::roGroupAverage:
        case TRecordOption::roGroupCount:
        case TRecordOption::roGroupCountItems:
        case TRecordOption::roGroupMax:
        case TRecordOption::roGroupMin:
        case TRecordOption::roGroupSum:
        case TRecordOption::roCalcDouble:
        case TRecordOption::roCalcString:
            return true;
        default:
            return false;
    }
}

bool TRecordSelection::Apply(const TRecordParameter& parameter, const TRecordItemFlags& flags) {
    switch (parameter.Option) {
        case TRecordOption::roFilter:
            return FItemsFilter.AddItem(parameter.Text, flags.DateOffset, flags.NullFactor, flags.FromFilter);
        case TRecordOption::roFilterAttribute:
            return FItemsFilter.AddAttribute(parameter.Text, flags.DateOffset, flags.FromFilter);
        case TRecordOption::roFilterField:
            return FFieldsParser.AddField(parameter.Text, FCommand.Output());
        case TRecordOption::roFilterRange:
            return FItemsFilter.AddItemRange(parameter.Text, flags.DateOffset, flags.FromFilter);
        case TRecordOption::roFilterTree:
        case TRecordOption::roFilterTreeFactor:
            return FItemsFilter.AddTree(parameter.Text, flags.DateOffset, flags.NullFactor, flags.FromFilter,
                                        parameter.Option == TRecordOption::roFilterTreeFactor);
        case TRecordOption::roSubtable:
            return ApplySubtable(parameter.Text);
        default:
            return true;
    }
}

bool TRecordSelection::ApplySubtable(TStringView name) {
    FCommand.Output().Error(u"Not found.");
    FCommand.Output().Value(u"Subtable", name);
    return false;
}

void TRecordSelection::Close(bool treeFactor) {
    if (treeFactor) FItemsFilter.LoadTreeFactor(nullptr);
    FItemsFilter.CheckAttributeDimensions();
}

void TRecordSelection::Load(bool create) { FItemsFilter.LoadAndOptimize(create, FConversions, FPlan); }

}  // namespace molvex

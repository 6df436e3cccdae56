#include "model/tables/RecordSelection.h"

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

bool Names(TStringView lineKey, TStringView name) {
    if (lineKey == StrUpperAlnum(name)) return true;
    const TString shortName = ParameterShortName(name);
    return !shortName.empty() && lineKey == StrUpperAlnum(shortName);
}

// The first line of that name: on only for "TRUE" (the word the command core makes of every
// Boolean word), or off only for "FALSE"; its default when not given.
bool SwitchOn(const TDataCommand& command, TStringView name) {
    return command.Given(name) && StrUpperTrim(command.Text(name)) == u"TRUE";
}
bool SwitchOff(const TDataCommand& command, TStringView name) {
    return command.Given(name) && StrUpperTrim(command.Text(name)) == u"FALSE";
}

}  // namespace

TRecordSelectionOptions TRecordSelectionOptions::Read(const TDataCommand& command) {
    TRecordSelectionOptions options;
    // The walk keeps the order of the lines across parameters of different names, which the typed
    // readers (one name at a time) cannot give.
    const THttpCommandStrings& input = command.Input();
    for (size_t line = 1; line < input.Count(); ++line) {
        const TString key = StrKeyName(input[line]);
        for (const TRecordOptionName& entry : kRecordOptions) {
            if (!Names(key, entry.Name)) continue;
            options.Parameters.push_back({entry.Option, StrValuePart(input[line])});
            break;
        }
    }
    options.AddName = !SwitchOff(command, u"AddName");
    options.NameWhenEmpty = !SwitchOff(command, u"NameWhenEmpty");
    options.Nulls = !SwitchOff(command, u"Nulls");
    options.Parallel = !SwitchOff(command, u"Parallel");
    if (command.Given(u"MaxRecords")) {
        int32_t number = 0;
        options.MaxRecords = StrTryInteger(command.Text(u"MaxRecords"), number) ? number : 0;
    }
    if (command.Given(u"StartRecord")) {
        int32_t number = 0;
        options.StartRecord = StrTryInteger(command.Text(u"StartRecord"), number) ? number : 0;
    }
    options.Find = command.Text(u"Find");
    options.NullFactor = !SwitchOff(command, u"NullFactor");
    options.Adjust = !SwitchOff(command, u"Adjust");
    options.GroupsToFilters = SwitchOn(command, u"GroupsToFilters");
    options.CreateItems = SwitchOn(command, u"CreateItems");
    options.Add = SwitchOn(command, u"Add");
    options.Check = SwitchOn(command, u"Check");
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

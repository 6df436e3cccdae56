#include "model/tables/query/RecordRequest.h"

#include <array>
#include <charconv>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <variant>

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

// Every record parameter by its name, in the order of the options, with the select a column
// parameter makes.
struct TRecordOptionName {
    const char16_t* Name;
    TSelectParameterKind Select = K::spNone;
    TValueCalc ValueCalc = V::vcSum;
};

constexpr TRecordOptionName kRecordOptions[] = {
    {u"Average", K::spField, V::vcAverage},
    {u"CalcDouble", K::spCalcDouble, V::vcScript},
    {u"CalcString", K::spCalcString, V::vcScript},
    {u"Change"},
    {u"Copy"},
    {u"Count", K::spField, V::vcCount},
    {u"CountItems", K::spField, V::vcCountItems},
    {u"Dimension", K::spDimension, V::vcSet},
    {u"DimensionAttribute"},
    {u"DimensionString"},
    {u"Distribution"},
    {u"Factor"},
    {u"Field", K::spField, V::vcSet},
    {u"Filter"},
    {u"FilterAttribute"},
    {u"FilterField"},
    {u"FilterRange"},
    {u"FilterTree"},
    {u"FilterTreeFactor"},
    {u"GroupAverage", K::spGroup, V::vcAverage},
    {u"GroupCount", K::spGroup, V::vcCount},
    {u"GroupCountItems", K::spGroup, V::vcCountItems},
    {u"GroupMax", K::spGroup, V::vcMax},
    {u"GroupMin", K::spGroup, V::vcMin},
    {u"GroupSum", K::spGroup, V::vcSum},
    {u"Item"},
    {u"LookupFilter"},
    {u"LookupFilterAttribute"},
    {u"LookupFilterField"},
    {u"LookupFilterRange"},
    {u"LookupFilterTree"},
    {u"LookupSubtable"},
    {u"Max", K::spField, V::vcMax},
    {u"Min", K::spField, V::vcMin},
    {u"Percent"},
    {u"Sort"},
    {u"Subtable"},
    {u"Sum", K::spField, V::vcSum},
    {u"Tablecalculation"},
    {u"Target"},
    {u"TotalDimension", K::spTotalDimension, V::vcSet},
    {u"Value"},
};
static_assert(std::size(kRecordOptions) == static_cast<size_t>(O::roValue) + 1);

TRecordOption OptionOf(const TRecordOptionName& option) { return static_cast<TRecordOption>(&option - kRecordOptions); }

// A switch of the request and the member it sets; the member's type says how its text is read.
using TSwitchMember =
    std::variant<bool TRecordSwitches::*, int64_t TRecordSwitches::*, int32_t TRecordSwitches::*,
                 TString TRecordSwitches::*, TStringList TRecordSwitches::*, std::optional<TString> TRecordSwitches::*>;
struct TSwitchName {
    const char16_t* Name;
    TSwitchMember Member;
};

// Booleans are on for "TRUE" and off for "FALSE"; numbers read as the command core reads an Int64
// or Integer parameter (a text that is no number counts as 0); texts and lists as given; an
// optional text only when a line gives it. DATEOFFSET is read apart (Bind).
const TSwitchName kSwitches[] = {
    {u"AddName", &TRecordSwitches::AddName},
    {u"NameWhenEmpty", &TRecordSwitches::NameWhenEmpty},
    {u"Nulls", &TRecordSwitches::Nulls},
    {u"Parallel", &TRecordSwitches::Parallel},
    {u"MaxRecords", &TRecordSwitches::MaxRecords},
    {u"StartRecord", &TRecordSwitches::StartRecord},
    {u"Find", &TRecordSwitches::Find},
    {u"NullFactor", &TRecordSwitches::NullFactor},
    {u"Adjust", &TRecordSwitches::Adjust},
    {u"CreateItems", &TRecordSwitches::CreateItems},
    {u"GroupsToFilters", &TRecordSwitches::GroupsToFilters},
    {u"Add", &TRecordSwitches::Add},
    {u"Check", &TRecordSwitches::Check},
    {u"Create", &TRecordSwitches::Create},
    {u"NeedAllDimensions", &TRecordSwitches::NeedAllDimensions},
    {u"Tree", &TRecordSwitches::Tree},
    {u"Subtree", &TRecordSwitches::Subtree},
    {u"Format", &TRecordSwitches::Format},
    {u"TreeItem", &TRecordSwitches::TreeItems},
    {u"Formula", &TRecordSwitches::Formula},
    {u"Level", &TRecordSwitches::Level},
    {u"SumsOnly", &TRecordSwitches::SumsOnly},
    {u"Invisibles", &TRecordSwitches::Invisibles},
    {u"ItemFactor", &TRecordSwitches::ItemFactor},
    {u"SubtreeExpand", &TRecordSwitches::SubtreeExpand},
    {u"GrandtotalPosition", &TRecordSwitches::GrandtotalPosition},
    {u"TotalPosition", &TRecordSwitches::TotalPosition},
    {u"TotalTextFormat", &TRecordSwitches::TotalTextFormat},
    {u"TotalOnly", &TRecordSwitches::TotalOnly},
    {u"DateCalc", &TRecordSwitches::DateCalc},
    {u"Dimension", &TRecordSwitches::Dimension},
};
constexpr size_t kSwitchCount = std::size(kSwitches);

// What a command class's declarations say of the request's names, resolved once: the declared
// parameter of each record option, of RECORD, of each switch and of DATEOFFSET (-1 for those it
// does not declare). A replay binds one command object call after call, and every command of a
// class declares alike.
struct TBindPlan {
    uint64_t List = 0;
    // The declared options in kRecordOptions order, RECORD last when declared.
    std::vector<int> Parameters;
    std::vector<const TRecordOptionName*> Options;
    std::array<int, kSwitchCount> Switches{};
    int DateOffset = -1;

    explicit TBindPlan(const THttpCommandParameterList& list) : List(list.Id()) {
        for (const TRecordOptionName& option : kRecordOptions) {
            const int parameter = list.IndexOfName(option.Name);
            if (parameter < 0) continue;
            Parameters.push_back(parameter);
            Options.push_back(&option);
        }
        if (const int record = list.IndexOfName(u"Record"); record >= 0) Parameters.push_back(record);
        for (size_t k = 0; k < kSwitchCount; ++k) Switches[k] = list.IndexOfName(kSwitches[k].Name);
        DateOffset = list.IndexOfName(u"DateOffset");
    }
};

// The plans this thread resolved last, by the declarations' id.
const TBindPlan& PlanOf(const THttpCommandParameterList& list) {
    constexpr size_t kPlans = 8;
    thread_local std::array<std::unique_ptr<TBindPlan>, kPlans> plans;
    thread_local size_t next = 0;
    for (const std::unique_ptr<TBindPlan>& plan : plans)
        if (plan && plan->List == list.Id()) return *plan;
    std::unique_ptr<TBindPlan>& slot = plans[next++ % kPlans];
    slot = std::make_unique<TBindPlan>(list);
    return *slot;
}

// The value of a switch as the command gives it: its first line, else its declared default;
// nothing when neither is there or when the command declares other parameters but not this one.
// A command that declares no parameter at all reads its lines by name.
class TSwitchReader {
public:
    TSwitchReader(const TDataCommand& command, const TBindPlan* plan) : FCommand(command), FPlan(plan) {}

    void Read(size_t k, TRecordSwitches& switches) const {
        std::visit([&](auto member) { Read(k, switches.*member); }, kSwitches[k].Member);
    }
    // A view of the given line or of the declaration, or of a copy the reader keeps until the next
    // read (a command without declarations).
    std::optional<TStringView> Value(size_t k) const {
        return Value(FPlan ? FPlan->Switches[k] : 0, kSwitches[k].Name);
    }
    // By the declared parameter's index (with a plan) or by name.
    std::optional<TStringView> Value(int parameter, TStringView name) const {
        if (!FPlan) {
            const bool given = FCommand.Given(name);
            FScratch = FCommand.Text(name);
            if (!given && FScratch.empty()) return std::nullopt;
            return TStringView(FScratch);
        }
        if (parameter < 0) return std::nullopt;
        const std::span<const uint32_t> lines = FCommand.LinesAt(static_cast<size_t>(parameter));
        if (!lines.empty()) return ValuePart(FCommand.Input()[lines.front()]);
        const char16_t* value = FCommand.Parameters()[static_cast<size_t>(parameter)].Default();
        if (!value || !*value) return std::nullopt;
        return TStringView(value);
    }

private:
    static TStringView ValuePart(TStringView line) {
        const size_t eq = line.find(u'=');
        return eq == TStringView::npos ? TStringView() : line.substr(eq + 1);
    }

    void Read(size_t k, bool& value) const {
        const std::optional<TStringView> text = Value(k);
        if (!text) return;
        const TStringView word = StrTrimView(*text);
        if (StrSameNoTrim(word, u"TRUE")) value = true;
        if (StrSameNoTrim(word, u"FALSE")) value = false;
    }
    void Read(size_t k, int64_t& value) const {
        const std::optional<TStringView> text = Value(k);
        if (!text) return;
        const std::string digits = StrToUtf8(StrTrimView(*text));
        value = 0;
        int64_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error == std::errc() && end == digits.data() + digits.size()) value = number;
    }
    void Read(size_t k, int32_t& value) const {
        const std::optional<TStringView> text = Value(k);
        if (!text) return;
        value = 0;
        StrTryInteger(StrTrimView(*text), value);
    }
    void Read(size_t k, TString& value) const {
        if (const std::optional<TStringView> text = Value(k)) value.assign(*text);
    }
    void Read(size_t k, TStringList& values) const {
        if (!FPlan) {
            values = FCommand.Texts(kSwitches[k].Name);
            return;
        }
        if (FPlan->Switches[k] < 0) return;
        values.clear();
        for (const uint32_t line : FCommand.LinesAt(static_cast<size_t>(FPlan->Switches[k])))
            values.push_back(StrValuePart(FCommand.Input()[line]));
    }
    // Only a given line counts.
    void Read(size_t k, std::optional<TString>& value) const {
        if (!FPlan) {
            if (FCommand.Given(kSwitches[k].Name)) value = FCommand.Text(kSwitches[k].Name);
            return;
        }
        if (FPlan->Switches[k] < 0) return;
        const std::span<const uint32_t> lines = FCommand.LinesAt(static_cast<size_t>(FPlan->Switches[k]));
        if (!lines.empty()) value = StrValuePart(FCommand.Input()[lines.front()]);
    }

    const TDataCommand& FCommand;
    const TBindPlan* FPlan;
    mutable TString FScratch;
};

}  // namespace

TRecordRequest TRecordRequest::Bind(const TDataCommand& command) {
    TRecordRequest request;
    request.User = CommandUser(command);
    const bool declared = command.Parameters().Count() > 0;
    const TBindPlan* plan = declared ? &PlanOf(command.Parameters()) : nullptr;
    // The names the command may give, RECORD last: one ordered read gives every line of them.
    std::vector<TDataCommand::TParameterLine> lines;
    std::vector<TStringView> names;
    if (plan) {
        lines = command.ParameterLinesAt(plan->Parameters);
    } else {
        for (const TRecordOptionName& option : kRecordOptions) names.push_back(option.Name);
        names.push_back(u"Record");
        lines = command.ParameterLines(names);
    }
    const size_t record = plan ? plan->Options.size() : std::size(kRecordOptions);
    for (const TDataCommand::TParameterLine& line : lines) {
        if (line.Name == record) {
            request.Records.push_back(line.Value);
            continue;
        }
        const TRecordOptionName& option = plan ? *plan->Options[line.Name] : kRecordOptions[line.Name];
        request.Parameters.push_back({OptionOf(option), TString(line.Value), option.Select, option.ValueCalc});
    }

    const TSwitchReader read(command, plan);
    for (size_t k = 0; k < kSwitchCount; ++k) read.Read(k, request.Switches);
    // Only a command made internally gets here with a date offset that is no integer: it counts as 0
    // until an operation that refuses it asks (CheckDateOffset).
    if (const std::optional<TStringView> offset = read.Value(plan ? plan->DateOffset : 0, u"DateOffset");
        offset && !StrTryInteger(StrTrimView(*offset), request.Switches.DateOffset)) {
        request.Switches.DateOffset = 0;
        request.FBadDateOffset = TString(*offset);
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

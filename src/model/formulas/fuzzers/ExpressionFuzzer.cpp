// Fuzzing entry point of the expression language: the compiler and the evaluator of every kind of
// expression (formula inputs in their three phases, tree KPIs, tree builders over items) take
// arbitrary text. Built by scripts/fuzz with libFuzzer; the unit tests replay every input kept under
// tests/fuzz/expression through the same function.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Item.h"
#include "model/formulas/FormulaExpression.h"
#include "model/trees/TreeBuilderExpression.h"
#include "model/trees/TreeKpiExpression.h"

namespace molvex {
namespace {

// A value derived from the names only, so the same call always gives the same value; now and
// then 0, an infinity or NaN, to reach the division and comparison edges.
double ValueOf(TStringView text) {
    const uint32_t h = StrHashBucket(text, 1009);
    switch (h % 7) {
        case 0:
            return 0;
        case 1:
            return INFINITY;
        case 2:
            return NAN;
        default:
            return static_cast<double>(h) - 500;
    }
}

double ValueOf(std::span<const TString> names) {
    double total = 0;
    for (const TString& n : names) total += ValueOf(n);
    return total;
}

// A result that differs between two runs of one compiled form means state leaking between runs.
void Require(bool condition) {
    if (!condition) std::abort();
}

// The values of the bound name sets, by handle.
class TFuzzHandles {
public:
    // A handle this host never gave, reaching a load, means a binding went wrong: the run ends.
    double Value(int32_t handle, int32_t kindIndex) const;

protected:
    int32_t Add(double value, bool byKindIndex = false) {
        FValues.push_back({value, byKindIndex});
        return static_cast<int32_t>(FValues.size() - 1);
    }
    // Copies the texts as a consolidation keeps them, so a text handed over from freed or short
    // buffers is read whole and shows up.
    void Keep(TStringView text) { FKept.emplace_back(text); }
    void Keep(std::span<const TString> texts) {
        for (const TString& text : texts) Keep(text);
    }

private:
    struct TValue {
        double Value;
        bool ByKindIndex;
    };
    std::vector<TValue> FValues;
    std::vector<TString> FKept;
};

class TFuzzFormulaHost : public TFormulaExpressionHost, public TFuzzHandles {
public:
    int32_t InsertNames(TStringView key, std::span<const TString> names) override {
        Keep(names);
        return FindKey(key);
    }
    int32_t InsertRange(TStringView key, TStringView from, TStringView to) override {
        Keep(from);
        Keep(to);
        return FindKey(key);
    }
    int32_t InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) override {
        Keep(tree);
        Keep(sums);
        return FindKey(key);
    }
    int32_t FindKey(TStringView key) override {
        Keep(key);
        return Add(ValueOf(key), true);
    }
    int32_t BindSums(std::span<const TString> sums) override { return Add(ValueOf(sums)); }
    int32_t BindSumRange(TStringView from, TStringView to) override { return Add(ValueOf(from) - ValueOf(to)); }
    int32_t BindRubrics(std::span<const TString> rubrics) override { return Add(ValueOf(rubrics)); }
    int32_t BindRubricRange(TStringView from, TStringView to) override { return Add(ValueOf(from) * ValueOf(to)); }
    double Load(int32_t handle, TSelectKind, int32_t kindIndex) override { return Value(handle, kindIndex); }
};

class TFuzzKpiHost : public TTreeKpiHost, public TFuzzHandles {
public:
    int32_t BindItems(std::span<const TString> items) override {
        Keep(items);
        return Add(ValueOf(items));
    }
    int32_t BindItemRange(TStringView start, TStringView end) override { return Add(ValueOf(start) + ValueOf(end)); }
    int32_t BindSums(std::span<const TString> sums) override { return Add(-ValueOf(sums)); }
    int32_t BindSumRange(TStringView start, TStringView end) override { return Add(ValueOf(end) - ValueOf(start)); }
    double Load(int32_t handle, TSelectKind, int32_t kindIndex) override { return Value(handle, kindIndex); }
};

double TFuzzHandles::Value(int32_t handle, int32_t kindIndex) const {
    Require(handle >= 0 && static_cast<size_t>(handle) < FValues.size());
    const TValue& value = FValues[static_cast<size_t>(handle)];
    return value.ByKindIndex ? value.Value + kindIndex : value.Value;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void FuzzFormula(TStringView text) {
    TFuzzFormulaHost host;
    TInternalDataCommand command(u"Fuzz", u"Fuzz");
    TFormulaExpression expression(&host, u"S", text);
    TString error;
    const bool checked = expression.Check(error);
    Require(checked || !error.empty());
    if (!expression.Fill(command)) return;
    double first = 0, again = 0, other = 0;
    if (!expression.Load(command, u"Price", u"Unit price", TSelectKind::skDouble, 1, first)) return;
    // Another field may fail (a division by its value); only a run that succeeded must repeat.
    if (!expression.Load(command, u"Amount", u"", TSelectKind::skDouble, 0, other)) return;
    Require(expression.Load(command, u"Price", u"Unit price", TSelectKind::skDouble, 1, again));
    Require(Same(first, again));
}

void FuzzKpi(TStringView text) {
    TFuzzKpiHost host;
    TInternalDataCommand command(u"Fuzz", u"Fuzz");
    TTreeKpiExpression expression(&host, u"K", text);
    double first = 0, again = 0;
    if (!expression.Load(command, u"Amount", u"", TSelectKind::skDouble, 2, first)) return;
    Require(expression.Load(command, u"Amount", u"", TSelectKind::skDouble, 2, again));
    Require(Same(first, again));
}

// Items whose texts come partly from the input, so the text tests compare with what the mutations
// bring.
void FillBuilderItems(TStringView text, TItem& plain, TItem& rich) {
    plain.SetName(u"a1");
    const TString part(text.substr(0, 6));
    rich.SetName(u"A" + part);
    rich.SetCaption(0, part);
    rich.SetCaption(9, u"Last");
    rich.AddAttribute(u"Color", u"Red");
    rich.AddAttribute(u"color", part);
}

void FuzzBuilder(TStringView text) {
    TItem plain(nullptr), rich(nullptr);
    FillBuilderItems(text, plain, rich);
    TTreeBuilderExpression check({}, text);
    TString error;
    const bool checked = check.Check(error);
    Require(checked || !error.empty());
    // A failed expression fails again at once, without a message.
    bool found = true;
    Require(check.Run(found, error) == checked && (checked || (!found && error.empty())));
    if (!checked) return;
    // A compiled form run over changing items gives each item the same answer every time; the
    // first failure ends the matching, and the command form reports it once.
    TTreeBuilderExpression builder(u"S", text);
    THttpCommandStrings output;
    for (TItem* item : {&plain, &rich, &plain}) {
        builder.SetItem(item);
        bool first = false, again = false;
        if (!builder.Run(output, first)) {
            // The error, TreeSum, Input and Info.
            Require(output.Count() == 4 && !first);
            Require(!builder.Run(output, again) && !builder.Run() && output.Count() == 4);
            return;
        }
        Require(builder.Run(again, error) && first == again && output.Empty());
    }
}

}  // namespace
}  // namespace molvex

// The first byte picks the expression kind and how the rest is read: as UTF-8 (invalid sequences
// become U+FFFD) or as raw UTF-16 code units, which can hold lone surrogates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace molvex;
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    ++data, --size;
    TString text;
    if (selector & 0x80) {
        text.resize(size / 2);
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    } else {
        text = Utf8ToStr(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    switch (selector % 3) {
        case 0:
            FuzzFormula(text);
            break;
        case 1:
            FuzzKpi(text);
            break;
        default:
            FuzzBuilder(text);
            break;
    }
    return 0;
}

// Fuzzing entry point of the expression language: the compiler and the evaluator of every kind of
// expression (formula inputs in their three phases, tree KPIs, tree builders) take arbitrary text.
// Built by scripts/fuzz with libFuzzer; the unit tests replay every input kept under
// tests/fuzz/expression through the same function.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/formulas/ExpressionCompiler.h"
#include "model/formulas/FormulaExpression.h"
#include "model/formulas/UtilExpression.h"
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

class TFuzzHost : public TFormulaExpressionHost, public TTreeKpiHost {
public:
    void InsertNames(TStringView key, std::span<const TString> names) override {
        Keep(key);
        for (const TString& n : names) Keep(n);
    }
    void InsertRange(TStringView key, TStringView from, TStringView to) override {
        Keep(key);
        Keep(from);
        Keep(to);
    }
    void InsertTreeNames(TStringView key, TStringView tree, std::span<const TString> sums) override {
        Keep(key);
        Keep(tree);
        for (const TString& s : sums) Keep(s);
    }
    double LoadKey(TStringView key, TSelectKind, int32_t kindIndex) override { return ValueOf(key) + kindIndex; }
    double LoadSums(std::span<const TString> sums, TSelectKind, int32_t) override { return ValueOf(sums); }
    double LoadSumRange(TStringView from, TStringView to, TSelectKind, int32_t) override {
        return ValueOf(from) - ValueOf(to);
    }
    double LoadRubrics(std::span<const TString> rubrics, TSelectKind, int32_t) override { return ValueOf(rubrics); }
    double LoadRubricRange(TStringView from, TStringView to, TSelectKind, int32_t) override {
        return ValueOf(from) * ValueOf(to);
    }
    double LoadKpiItems(std::span<const TString> items, TSelectKind, int32_t) override { return ValueOf(items); }
    double LoadKpiItemRange(TStringView start, TStringView end, TSelectKind, int32_t) override {
        return ValueOf(start) + ValueOf(end);
    }
    double LoadKpiSums(std::span<const TString> sums, TSelectKind, int32_t) override { return -ValueOf(sums); }
    double LoadKpiSumRange(TStringView start, TStringView end, TSelectKind, int32_t) override {
        return ValueOf(end) - ValueOf(start);
    }

private:
    // Copies the texts as a consolidation keeps them, so a text handed over from freed or short
    // buffers is read whole and shows up.
    void Keep(TStringView text) { FKept.emplace_back(text); }
    std::vector<TString> FKept;
};

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A result that differs between two runs of one compiled form means state leaking between runs.
void Require(bool condition) {
    if (!condition) std::abort();
}

void FuzzFormula(TStringView text, TFuzzHost& host) {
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

void FuzzKpi(TStringView text, TFuzzHost& host) {
    TInternalDataCommand command(u"Fuzz", u"Fuzz");
    TTreeKpiExpression expression(&host, u"K", text);
    double first = 0, again = 0;
    if (!expression.Load(command, u"Amount", u"", TSelectKind::skDouble, 2, first)) return;
    Require(expression.Load(command, u"Amount", u"", TSelectKind::skDouble, 2, again));
    Require(Same(first, again));
}

void FuzzBuilder(TStringView text) {
    TExpressionScope scope;
    RegisterBuilderExpressionFunctions(scope);
    TExpressionProgram program(scope);
    TString error;
    if (!TExpressionCompiler::Compile(text, scope, program, error)) {
        Require(!error.empty());
        return;
    }
    TExpressionValue first, again;
    TString firstError, againError;
    const bool ok = program.Evaluate(first, firstError);
    Require(program.Evaluate(again, againError) == ok);
    Require(firstError == againError);
    if (ok) Require(ExpressionValueText(first) == ExpressionValueText(again) && first.Kind == again.Kind);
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
    TFuzzHost host;
    switch (selector % 3) {
        case 0:
            FuzzFormula(text, host);
            break;
        case 1:
            FuzzKpi(text, host);
            break;
        default:
            FuzzBuilder(text);
            break;
    }
    return 0;
}

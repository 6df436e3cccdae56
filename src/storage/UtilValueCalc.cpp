#include "storage/UtilValueCalc.h"

#include <algorithm>
#include <cmath>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

struct TValueCalcText {
    TValueCalc Kind;
    const char16_t* Text;
};

// The kinds that have a text of their own.
constexpr TValueCalcText kValueCalcTexts[] = {
    {TValueCalc::vcAverage, u"Average"}, {TValueCalc::vcCount, u"Count"}, {TValueCalc::vcCountItems, u"CountItems"},
    {TValueCalc::vcMax, u"Max"},         {TValueCalc::vcMin, u"Min"},     {TValueCalc::vcScript, u"Script"},
    {TValueCalc::vcSet, u"Set"},         {TValueCalc::vcSum, u"Sum"},
};

constexpr char16_t kInvalid[] = u"Invalid";

// The String Count rule: the stored text read as a whole number (0 when it is none), plus one.
TString CountText(TStringView old) {
    int32_t count = 0;
    if (!StrTryInteger(old, count)) count = 0;
    return IntToStr(static_cast<int64_t>(count) + 1);
}

// The String Max and Min rule: an empty value changes nothing, an empty text takes the value, and
// otherwise the value replaces the text when it sorts after it (Max) or before it (Min), ignoring
// case as the locale orders.
void ExtremeString(bool max, TStringView value, TString& cell) {
    if (value.empty()) return;
    if (cell.empty() || (max ? StrGreater(value, cell) : StrLess(value, cell))) cell = TString(value);
}

// The String Sum rule: the first text stands, and a second one only marks that there were more.
void SumString(TStringView value, TString& cell) {
    if (value.empty()) return;
    if (cell.empty()) {
        cell = TString(value);
    } else if (!StrEndsWithEllipsis(cell)) {
        cell += u"...";
    }
}

}  // namespace

TString ValueCalcToText(TValueCalc kind) {
    for (const TValueCalcText& entry : kValueCalcTexts)
        if (entry.Kind == kind) return entry.Text;
    return u"Set";
}

TValueCalc TextToValueCalc(TStringView text) {
    for (const TValueCalcText& entry : kValueCalcTexts)
        if (text == entry.Text) return entry.Kind;
    return TValueCalc::vcSet;
}

void WriteDouble(TValueCalc kind, double value, bool isNew, double& cell) {
    if (IsNoValue(value)) return;
    switch (kind) {
        case TValueCalc::vcAverage:
        case TValueCalc::vcCountItems:
            cell = 0;
            break;
        case TValueCalc::vcCount:
            cell += 1;
            break;
        case TValueCalc::vcMax:
            if (std::isnan(value)) break;
            if (isNew || std::isnan(cell) || value > cell) cell = value;
            break;
        case TValueCalc::vcMin:
            if (std::isnan(value)) break;
            if (isNew || std::isnan(cell) || value < cell) cell = value;
            break;
        case TValueCalc::vcSet:
            cell = value;
            break;
        case TValueCalc::vcSum:
            cell += value;
            break;
        case TValueCalc::vcFactor:
        case TValueCalc::vcScript:
        case TValueCalc::vcTarget:
            break;
    }
}

void WriteString(TValueCalc kind, TStringView value, bool isNew, TString& cell) {
    if (IsNoValue(value)) return;
    switch (kind) {
        case TValueCalc::vcAverage:
        case TValueCalc::vcCountItems:
            cell = kInvalid;
            break;
        case TValueCalc::vcCount:
            cell = isNew ? TString(u"1") : CountText(cell);
            break;
        case TValueCalc::vcMax:
        case TValueCalc::vcMin:
            ExtremeString(kind == TValueCalc::vcMax, value, cell);
            break;
        case TValueCalc::vcSet:
            cell = TString(value);
            break;
        case TValueCalc::vcSum:
            SumString(value, cell);
            break;
        case TValueCalc::vcFactor:
        case TValueCalc::vcScript:
        case TValueCalc::vcTarget:
            break;
    }
}

void AddToDouble(double value, double& cell) {
    if (!IsNoValue(value)) cell += value;
}

void AddToString(TStringView value, TString& cell) {
    if (!IsNoValue(value)) cell += value;
}

int32_t CheckCounter(std::vector<int32_t>& counter, int32_t item) {
    if (item == -1) return 0;
    // Walks in item order meet each item in a run and after the ones before it: the end decides.
    if (counter.empty() || item > counter.back()) {
        counter.push_back(item);
        return 1;
    }
    if (item == counter.back()) return 0;
    const auto place = std::lower_bound(counter.begin(), counter.end(), item);
    if (place != counter.end() && *place == item) return 0;
    counter.insert(place, item);
    return 1;
}

void AggregateCountItems(int32_t item, std::vector<int32_t>& counter, TAggregateDouble& cell) {
    const int32_t added = CheckCounter(counter, item);
    cell.Count += added;
    cell.Value += added;
}

void AggregateString(TValueCalc kind, TStringView value, TString& cell) {
    if (IsNoValue(value)) return;
    switch (kind) {
        case TValueCalc::vcAverage:
        case TValueCalc::vcCountItems:
            cell = kInvalid;
            break;
        case TValueCalc::vcCount:
            cell = CountText(cell);
            break;
        case TValueCalc::vcMax:
        case TValueCalc::vcMin:
            ExtremeString(kind == TValueCalc::vcMax, value, cell);
            break;
        case TValueCalc::vcSet:
            cell = TString(value);
            break;
        case TValueCalc::vcSum:
        case TValueCalc::vcFactor:
        case TValueCalc::vcTarget:
            SumString(value, cell);
            break;
        case TValueCalc::vcScript:
            break;
    }
}

bool IsRoundedZero(double value) { return std::nearbyint(value * 1e8) == 0; }

}  // namespace molvex

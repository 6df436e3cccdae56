#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "storage/TypeStorage.h"

namespace molvex {

// ---- Texts ---------------------------------------------------------------------------------
// Factor and Target are written as "Set". A text is read exactly as written: "sum", " Sum", an
// empty or an unknown text read as Set.
TString ValueCalcToText(TValueCalc kind);
TValueCalc TextToValueCalc(TStringView text);

// ---- Missing values ------------------------------------------------------------------------
inline bool IsNoValue(double value) { return value == NoDoubleValue; }
inline bool IsNoValue(TStringView value) { return value == NoStringValue; }

// ---- Table rules: a write into a stored record -----------------------------------------------
// Average and CountItems cannot be kept in one stored value: a table write sets them to 0 and
// "Invalid". Max and Min take the value as it comes on a new record; a NaN never replaces a value.
void WriteDouble(TValueCalc kind, double value, bool isNew, double& cell);
void WriteString(TValueCalc kind, TStringView value, bool isNew, TString& cell);
// The additive write, whatever the kind: Doubles add up, Strings are appended.
void AddToDouble(double value, double& cell);
void AddToString(TStringView value, TString& cell);

// ---- Consolidation rules: a contribution to an aggregated record -----------------------------
// The running state of one aggregated Double. Count is the number of real contributions the kind
// has taken, so Max and Min start from the first real one (not from 0 when the first source
// record brought no value) and Average divides by it.
struct TAggregateDouble {
    double Value = 0;
    double Sum = 0;
    int32_t Count = 0;
};

// One contribution of a Double field of any kind but CountItems. Inline: a consolidation calls it
// per record and field.
inline void AggregateDouble(TValueCalc kind, double value, TAggregateDouble& cell) {
    if (IsNoValue(value)) return;
    switch (kind) {
        case TValueCalc::vcAverage:
            cell.Sum += value;
            ++cell.Count;
            cell.Value = cell.Sum / cell.Count;
            break;
        case TValueCalc::vcCount:
            ++cell.Count;
            cell.Value += 1;
            break;
        case TValueCalc::vcCountItems:
            // Counted by AggregateCountItems, which knows the item.
            break;
        case TValueCalc::vcMax:
            if (std::isnan(value)) break;
            if (cell.Count++ == 0 || value > cell.Value) cell.Value = value;
            break;
        case TValueCalc::vcMin:
            if (std::isnan(value)) break;
            if (cell.Count++ == 0 || value < cell.Value) cell.Value = value;
            break;
        case TValueCalc::vcSet:
            ++cell.Count;
            cell.Value = value;
            break;
        case TValueCalc::vcSum:
        case TValueCalc::vcFactor:
        case TValueCalc::vcTarget:
            ++cell.Count;
            cell.Value += value;
            break;
        case TValueCalc::vcScript:
            break;
    }
}
// CountItems counts the distinct item numbers met, kept ascending in counter; -1 counts nothing.
// CheckCounter answers 1 when the item was not counted yet (and takes it in), else 0.
int32_t CheckCounter(std::vector<int32_t>& counter, int32_t item);
void AggregateCountItems(int32_t item, std::vector<int32_t>& counter, TAggregateDouble& cell);
// One contribution of a String field: a fresh aggregated text is empty, so no first flag is needed.
void AggregateString(TValueCalc kind, TStringView value, TString& cell);

// ---- Answers -------------------------------------------------------------------------------
// Whether a value leaves a row empty: it is 0 once rounded to 8 decimal places, halves to even.
// A NaN is not 0.
bool IsRoundedZero(double value);

}  // namespace molvex

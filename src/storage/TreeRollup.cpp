/*
 * Stores one row of values per tree node and adds a node's row into its ancestors. Init sizes the
 * rows, the caller fills them, and RollUp climbs the parent indexes of the axis, using the factors
 * found on the way. HasValue then tells whether a row holds anything beyond rounding noise.
 */
#include "storage/TreeRollup.h"

#include <cmath>

namespace molvex {

void TTreeRollupAxis::Clear() {
    Parent.clear();
    Level.clear();
    Factor.clear();
    IsSum.clear();
}

// The arrays grow together, so one index addresses the same node in all of them.
void TTreeRollupAxis::Add(int32_t parent, int32_t level, double factor, bool isSum) {
    Parent.push_back(parent);
    Level.push_back(level);
    Factor.push_back(factor);
    IsSum.push_back(isSum ? 1 : 0);
}

void TTreeRollup::Init(int32_t nodes, int32_t doubles, int32_t strings) {
    FDoublesCount = doubles;
    FStringsCount = strings;
    FDoubles.assign(static_cast<size_t>(nodes) * static_cast<size_t>(doubles), 0.0);
    FStrings.assign(static_cast<size_t>(nodes) * static_cast<size_t>(strings), TString());
    FEmpty.assign(static_cast<size_t>(nodes), 1);
    FCarried.assign(static_cast<size_t>(doubles), 0.0);
}

// 0.000000004 scales to 0.4 and counts as zero, 0.000000006 scales to 0.6 and does not.
bool TTreeRollup::IsNotZero(double value) {
    // nearbyint rounds halves to even in the default rounding mode; a NaN stays a NaN, which
    // differs from 0.
    return std::nearbyint(value * 1e8) != 0;
}

bool TTreeRollup::HasValue(int32_t node) const {
    const double* doubles = Doubles(node);
    for (int32_t index = 0; index < FDoublesCount; ++index)
        if (IsNotZero(doubles[index])) return true;
    const TString* strings = Strings(node);
    for (int32_t index = 0; index < FStringsCount; ++index)
        if (!strings[index].empty()) return true;
    return false;
}

void TTreeRollup::RollUp(const TTreeRollupAxis& axis, int32_t node, bool itemFactor, std::vector<double>& totalSum) {
    const double* own = Doubles(node);
    // A copy, because the climb without itemFactor multiplies the values in place and the node's
    // own row must stay as it is.
    FCarried.assign(own, own + FDoublesCount);
    const TString* texts = Strings(node);
    double running = 1.0;
    int32_t below = node;
    int32_t reached = node;
    // Here n is the depth of the ancestor being reached, so 0 marks the top one. A node on level 0
    // has no ancestors and adds nothing, not even to totalSum.
    for (int32_t n = axis.Level[static_cast<size_t>(node)] - 1; n >= 0; --n) {
        reached = axis.Parent[static_cast<size_t>(reached)];
        const double factor = axis.Factor[static_cast<size_t>(reached)];
        double* doubles = Doubles(reached);
        if (itemFactor) {
            // With a value of 10, a parent factor of 3 and a top factor of 5, the parent gets 30,
            // and the top and totalSum get 150.
            running *= factor;
            for (int32_t index = 0; index < FDoublesCount; ++index) {
                const double product = FCarried[static_cast<size_t>(index)] * running;
                if (product != 0) doubles[index] += product;
                if (n == 0) totalSum[static_cast<size_t>(index)] += product;
            }
        } else {
            // On the first step this is the node's own factor. With a value of 10 and factors 2, 3
            // and 5 from the node upwards, the parent gets 20, the top 60 and totalSum 300.
            const double belowFactor = axis.Factor[static_cast<size_t>(below)];
            for (int32_t index = 0; index < FDoublesCount; ++index) {
                double& carried = FCarried[static_cast<size_t>(index)];
                carried *= belowFactor;
                if (carried != 0) doubles[index] += carried;
                if (n == 0) totalSum[static_cast<size_t>(index)] += carried * factor;
            }
        }
        TString* strings = Strings(reached);
        for (int32_t index = 0; index < FStringsCount; ++index) {
            if (texts[index].empty()) continue;
            TString& text = strings[index];
            // Texts a, b and c arriving in turn leave a, then a..., which c no longer changes.
            if (text.empty())
                text = texts[index];
            else if (!(text.size() >= 3 && text.compare(text.size() - 3, 3, u"...") == 0))
                text += u"...";
        }
        // Done even when the values added were all zero.
        SetEmpty(reached, false);
        // Moves up only after the factor below was used, so the next step multiplies by this
        // ancestor's factor.
        below = reached;
    }
}

}  // namespace molvex

#include "foundation/TextSearch.h"

#include <algorithm>

namespace molvex {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The maximal suffix of the pattern under one order of the units (reversed or not): its start and
// the period of that suffix. Start and position run from kNone, which wraps to 0 when a unit is
// added.
void MaximalSuffix(TStringView pattern, bool reversed, size_t& start, size_t& period) {
    const size_t n = pattern.size();
    start = kNone;
    size_t j = 0, k = 1;
    period = 1;
    while (j + k < n) {
        const char16_t a = pattern[j + k];
        const char16_t b = pattern[start + k];
        if (reversed ? b < a : a < b) {
            j += k;
            k = 1;
            period = j - start;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            start = j++;
            k = period = 1;
        }
    }
}

}  // namespace

TTextSearch::TTextSearch(TStringView pattern) : FPattern(pattern) {
    const size_t n = pattern.size();
    if (n < 3) {
        // One or two units: the factorization after the first is critical.
        FSuffix = n == 0 ? 0 : n - 1;
        FPeriod = 1;
    } else {
        size_t start = 0, period = 0, startReversed = 0, periodReversed = 0;
        MaximalSuffix(pattern, false, start, period);
        MaximalSuffix(pattern, true, startReversed, periodReversed);
        // The later of the two maximal suffixes gives a critical factorization.
        if (startReversed + 1 < start + 1) {
            FSuffix = start + 1;
            FPeriod = period;
        } else {
            FSuffix = startReversed + 1;
            FPeriod = periodReversed;
        }
    }
    // Whether the left part u repeats at the period: then the whole pattern has that period.
    FPeriodic = FSuffix + FPeriod <= n && pattern.substr(0, FSuffix) == pattern.substr(FPeriod, FSuffix);
    if (!FPeriodic) FPeriod = std::max(FSuffix, n - FSuffix) + 1;
}

template <class TFound>
size_t TTextSearch::Scan(TStringView text, size_t from, TFound&& found) const {
    const size_t n = FPattern.size();
    const size_t length = text.size();
    const TStringView p = FPattern;
    size_t last = npos;
    if (n > length || from > length - n) return last;
    size_t j = from;
    if (FPeriodic) {
        // A mismatch left of the factorization, or a whole match, can only move on by the period;
        // the part of the right side already known to match is not compared again.
        size_t memory = 0;
        while (j <= length - n) {
            size_t i = std::max(FSuffix, memory);
            while (i < n && p[i] == text[i + j]) ++i;
            if (i >= n) {
                i = FSuffix - 1;
                while (memory < i + 1 && p[i] == text[i + j]) --i;
                if (i + 1 < memory + 1) {
                    last = j;
                    if (!found(j)) return last;
                }
                j += FPeriod;
                memory = n - FPeriod;
            } else {
                j += i - FSuffix + 1;
                memory = 0;
            }
        }
    } else {
        while (j <= length - n) {
            size_t i = FSuffix;
            while (i < n && p[i] == text[i + j]) ++i;
            if (i >= n) {
                i = FSuffix - 1;
                while (i != kNone && p[i] == text[i + j]) --i;
                if (i == kNone) {
                    last = j;
                    if (!found(j)) return last;
                }
                j += FPeriod;
            } else {
                j += i - FSuffix + 1;
            }
        }
    }
    return last;
}

size_t TTextSearch::Find(TStringView text, size_t from) const {
    if (FPattern.empty()) return from <= text.size() ? from : npos;
    // One unit needs no factorization.
    if (FPattern.size() == 1) return text.find(FPattern[0], from);
    return Scan(text, from, [](size_t) { return false; });
}

void TTextSearch::FindAll(TStringView text, std::vector<bool>& starts) const {
    starts.assign(text.size(), false);
    if (FPattern.empty()) return;
    Scan(text, 0, [&](size_t at) {
        starts[at] = true;
        return true;
    });
}

}  // namespace molvex

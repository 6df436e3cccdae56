#pragma once

// Adding a batch of values to a sum at once, with the bits the sum would have had adding them one by
// one. While a sum s stays within one binade [B, 2B) (B a power of two), s + v is s plus v rounded
// to the binade's step 2^-52 B, except where v lies exactly halfway between two steps (then s's
// last bit decides). So values rounded to the step of the binade a sum will be in add up exactly,
// in any order, and the sum takes their total where it is in that binade and stays there while it
// takes them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "storage/UtilValueCalc.h"

namespace molvex {

// Adding it to a double of magnitude at most 2^51 and taking it away again rounds the double to an
// integer, halfway ones to even.
inline constexpr double kRoundToInteger = 6755399441055744.0;  // 1.5 * 2^52
// Values within this many steps round exactly. Their total needs no bound of its own: values of one
// sign have partial totals within the total, which is below the 2^52 steps of a binade wherever a
// sum takes it, and one beyond 2^53 (inexact) would only be larger.
inline constexpr double kLargestSteps = 2251799813685248.0;  // 2^51
// The exponents of the steps (grids) of binades of normal numbers, with room for their powers, and
// none.
inline constexpr int32_t kLowestGrid = -1022;
inline constexpr int32_t kHighestGrid = 970;
inline constexpr int32_t kNoGrid = std::numeric_limits<int32_t>::min();

// 2^exponent, for the exponents of normal numbers.
inline double PowerOfTwo(int32_t exponent) {
    return std::bit_cast<double>(static_cast<uint64_t>(exponent + 1023) << 52);
}

// The grid of the binade of a sum guessed at guess: kNoGrid for 0, a NaN, a subnormal or an
// infinite guess.
inline int32_t GridOf(double guess) {
    guess = std::fabs(guess);
    if (!(guess > 0)) return kNoGrid;
    const int32_t grid = static_cast<int32_t>((std::bit_cast<uint64_t>(guess) >> 52) & 0x7FF) - 1023 - 52;
    return grid < kLowestGrid || grid > kHighestGrid ? kNoGrid : grid;
}

// What the rounding of a batch of values learnt: the farthest distance of one from its rounding (a
// half: halfway), the least and the greatest value (0 when all are above, below), and whether one
// was missing (it rounds to 0).
struct TRoundedFacts {
    double Farthest = 0;
    double Least = 0;
    double Greatest = 0;
    bool Missing = false;

    // Whether the roundings add as the values do one by one, for scales up to largestScale: none
    // halfway, none too large. A value that is not a number or infinite makes its total so, which
    // TakeRounded refuses.
    bool Exact(double largestScale) const {
        return !(std::max(-Least, Greatest) * largestScale > kLargestSteps) && Farthest != 0.5;
    }
    // Values of both signs: the sum may leave its binade and come back.
    bool Mixed() const { return Least < 0 && Greatest > 0; }
};

// One value times scale (a power of two) rounded to an integer, a missing value as 0, taken into
// facts. Where facts is a local of the caller's loop, its members stay in registers.
inline double RoundOne(double read, double scale, TRoundedFacts& facts) {
    const bool real = !IsNoValue(read);
    const double value = real ? read : 0.0;
    const double scaled = value * scale;
    const double step = (scaled + kRoundToInteger) - kRoundToInteger;
    facts.Farthest = std::max(facts.Farthest, std::fabs(scaled - step));
    facts.Least = std::min(facts.Least, value);
    facts.Greatest = std::max(facts.Greatest, value);
    facts.Missing = facts.Missing || !real;
    return step;
}

namespace rounded_sum {

// Values [from, count) as RoundValues takes them, one by one, into facts.
inline void RoundEach(const double* values, uint32_t from, uint32_t count, double scale, double* steps,
                      TRoundedFacts& facts) {
    for (uint32_t at = from; at < count; ++at) steps[at] = RoundOne(values[at], scale, facts);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MOLVEX_ROUNDED_SUM_WIDE 1
// Four at a time where the processor has the wide registers: the values are taken as they are, a
// missing one (the least value then) left to the caller.
__attribute__((target("avx2"))) inline uint32_t RoundWide(const double* values, uint32_t count, double scale,
                                                          double* steps, TRoundedFacts& facts) {
    const __m256d scales = _mm256_set1_pd(scale);
    const __m256d round = _mm256_set1_pd(kRoundToInteger);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m256d farthest = _mm256_setzero_pd();
    __m256d least = _mm256_setzero_pd();
    __m256d greatest = _mm256_setzero_pd();
    uint32_t at = 0;
    for (; at + 4 <= count; at += 4) {
        const __m256d value = _mm256_loadu_pd(values + at);
        const __m256d scaled = _mm256_mul_pd(value, scales);
        const __m256d step = _mm256_sub_pd(_mm256_add_pd(scaled, round), round);
        farthest = _mm256_max_pd(farthest, _mm256_and_pd(_mm256_sub_pd(scaled, step), magnitude));
        least = _mm256_min_pd(least, value);
        greatest = _mm256_max_pd(greatest, value);
        _mm256_storeu_pd(steps + at, step);
    }
    double lanes[3][4];
    _mm256_storeu_pd(lanes[0], farthest);
    _mm256_storeu_pd(lanes[1], least);
    _mm256_storeu_pd(lanes[2], greatest);
    for (int lane = 0; lane < 4; ++lane) {
        facts.Farthest = std::max(facts.Farthest, lanes[0][lane]);
        facts.Least = std::min(facts.Least, lanes[1][lane]);
        facts.Greatest = std::max(facts.Greatest, lanes[2][lane]);
    }
    return at;
}

inline bool HasWide() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#if defined(__SSE2__)
// Two at a time, as RoundWide.
inline uint32_t RoundPairs(const double* values, uint32_t count, double scale, double* steps, TRoundedFacts& facts) {
    const __m128d scales = _mm_set1_pd(scale);
    const __m128d round = _mm_set1_pd(kRoundToInteger);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d farthest = _mm_setzero_pd();
    __m128d least = _mm_setzero_pd();
    __m128d greatest = _mm_setzero_pd();
    uint32_t at = 0;
    for (; at + 2 <= count; at += 2) {
        const __m128d value = _mm_loadu_pd(values + at);
        const __m128d scaled = _mm_mul_pd(value, scales);
        const __m128d step = _mm_sub_pd(_mm_add_pd(scaled, round), round);
        farthest = _mm_max_pd(farthest, _mm_and_pd(_mm_sub_pd(scaled, step), magnitude));
        least = _mm_min_pd(least, value);
        greatest = _mm_max_pd(greatest, value);
        _mm_storeu_pd(steps + at, step);
    }
    double lanes[3][2];
    _mm_storeu_pd(lanes[0], farthest);
    _mm_storeu_pd(lanes[1], least);
    _mm_storeu_pd(lanes[2], greatest);
    for (int lane = 0; lane < 2; ++lane) {
        facts.Farthest = std::max(facts.Farthest, lanes[0][lane]);
        facts.Least = std::min(facts.Least, lanes[1][lane]);
        facts.Greatest = std::max(facts.Greatest, lanes[2][lane]);
    }
    return at;
}
#endif

}  // namespace rounded_sum

// Rounds values [0, count) times scale (a power of two) to integers into steps, a missing value as
// 0. This is the hot loop of a parallel scan's ordered sums: the values go through registers of
// several at a time, as they are; a batch with a missing value (the least then) goes again one by
// one.
inline TRoundedFacts RoundValues(const double* values, uint32_t count, double scale, double* steps) {
    TRoundedFacts facts;
    uint32_t at = 0;
#if defined(MOLVEX_ROUNDED_SUM_WIDE)
    if (rounded_sum::HasWide()) at = rounded_sum::RoundWide(values, count, scale, steps, facts);
#endif
#if defined(__SSE2__)
    if (at == 0) at = rounded_sum::RoundPairs(values, count, scale, steps, facts);
#endif
    rounded_sum::RoundEach(values, at, count, scale, steps, facts);
    if (IsNoValue(facts.Least)) {
        facts = {};
        rounded_sum::RoundEach(values, 0, count, scale, steps, facts);
    }
    return facts;
}

// Whether sum, in the binade of step 2^grid, stays in it while it takes, one by one, values of one
// sign (negative or not) that Exact roundings to its steps sum to rounded steps; then sum is the
// result, as the values added one by one make it.
inline bool TakeRounded(double& sum, double rounded, int32_t grid, bool negative) {
    if (grid == kNoGrid || !std::isfinite(rounded)) return false;
    const double step = PowerOfTwo(grid);
    const double low = PowerOfTwo(grid + 52);
    const double magnitude = std::fabs(sum);
    if (!(magnitude >= low && magnitude < 2 * low)) return false;
    // Exact: both are multiples of the step, and a result within the binade is one of its values.
    const double result = sum + rounded * step;
    const double after = std::fabs(result);
    if (negative == (sum < 0)) {
        // Away from zero: every partial sum is at most the result, and one that rounds to 2B or
        // beyond makes the result 2B or beyond.
        if (!(after < 2 * low)) return false;
    } else {
        // Towards zero: each value is within half a step of its rounding, so every partial sum a
        // step or more above B was above B before it was rounded; and none is of the other sign,
        // as a value a fraction of B cannot take a sum across (-B, B).
        if (!(after >= low + step) || (result < 0) != (sum < 0)) return false;
    }
    sum = result;
    return true;
}

}  // namespace molvex

// Batches of values added to a sum at once against the same values added one by one: wherever
// the batch is taken, bit for bit, over random sums and batches made to sit on the edges (halfway
// values, sums near a power of two, values near the sum, both signs, zeros, missing values).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "storage/UtilRoundedSum.h"

namespace molvex {
namespace {

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

TEST(UtilRoundedSumTest, GridsOfGuesses) {
    EXPECT_EQ(GridOf(1.0), -52);
    EXPECT_EQ(GridOf(1.5), -52);
    EXPECT_EQ(GridOf(-3.0), -51);
    EXPECT_EQ(GridOf(std::ldexp(1.0, 100)), 48);
    for (const double none :
         {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::denorm_min(), std::ldexp(1.0, -1000), std::ldexp(1.0, 1023)})
        EXPECT_EQ(GridOf(none), kNoGrid) << none;
    for (const int32_t exponent : {-1022, -1, 0, 1, 52, 1023})
        EXPECT_EQ(PowerOfTwo(exponent), std::ldexp(1.0, exponent));
}

TEST(UtilRoundedSumTest, ASumTakesATotalOnlyWithinItsBinade) {
    const double half = std::ldexp(1.0, 51);  // half of [1, 2) in steps of 2^-52
    const struct {
        double Sum;
        double Rounded;
        bool Negative;
        bool Taken;
        double Result;
    } cases[] = {
        {1.5, half - 1, false, true, 2 - std::ldexp(1.0, -52)},  // up to the last step below 2
        {1.5, half, false, false, 1.5},                          // reaches 2
        {1.25, -(half / 2 - 1), true, true, 1 + std::ldexp(1.0, -52)},
        {1.25, -half / 2, true, false, 1.25},    // reaches 1: a value rounded up may have gone below
        {1.5, -3 * 2 * half, true, false, 1.5},  // across zero to the binade of the other sign
        {-1.5, -(half - 1), true, true, -2 + std::ldexp(1.0, -52)},
        {-1.25, half / 2 - 1, false, true, -1 - std::ldexp(1.0, -52)},
        {2.5, 1, false, false, 2.5},  // not in the binade of the grid
        {0.75, 1, false, false, 0.75},
        {0.0, 1, false, false, 0.0},
        {1.5, std::numeric_limits<double>::infinity(), false, false, 1.5},
        {1.5, std::numeric_limits<double>::quiet_NaN(), false, false, 1.5},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.Sum << " + " << entry.Rounded << " steps");
        double sum = entry.Sum;
        EXPECT_EQ(TakeRounded(sum, entry.Rounded, -52, entry.Negative), entry.Taken);
        EXPECT_EQ(Bits(sum), Bits(entry.Result));
    }
    double sum = 1.5;
    EXPECT_FALSE(TakeRounded(sum, 1, kNoGrid, false));
}

// The kernels of several values at a time, which RoundValues picks by the processor, against the
// values one by one: the same steps and facts, over batches of each length up to 20.
TEST(UtilRoundedSumTest, EveryKernelRoundsAsTheValuesOneByOne) {
    std::mt19937_64 random(5);
    for (uint32_t count = 0; count <= 20; ++count) {
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<double> values(count);
            for (double& value : values) {
                const int pick = static_cast<int>(random() % 10);
                value = pick == 0   ? std::ldexp(static_cast<double>(2 * (random() % 100) + 1), -21)
                        : pick == 1 ? -std::ldexp(static_cast<double>(random() % 1000), 30)
                                    : static_cast<double>(random() % 2000000) / 100 - 5000;
            }
            const double scale = std::ldexp(1.0, static_cast<int>(random() % 40));
            std::vector<double> expected(count);
            TRoundedFacts one;
            rounded_sum::RoundEach(values.data(), 0, count, scale, expected.data(), one);
            const auto check = [&](const char* kernel,
                                   uint32_t (*round)(const double*, uint32_t, double, double*, TRoundedFacts&)) {
                SCOPED_TRACE(testing::Message() << kernel << ", " << count << " values");
                std::vector<double> steps(count);
                TRoundedFacts facts;
                const uint32_t done = round(values.data(), count, scale, steps.data(), facts);
                rounded_sum::RoundEach(values.data(), done, count, scale, steps.data(), facts);
                for (uint32_t at = 0; at < count; ++at) ASSERT_EQ(Bits(steps[at]), Bits(expected[at])) << at;
                EXPECT_EQ(Bits(facts.Farthest), Bits(one.Farthest));
                EXPECT_EQ(facts.Least, one.Least);
                EXPECT_EQ(facts.Greatest, one.Greatest);
            };
#if defined(__SSE2__)
            check("pairs", rounded_sum::RoundPairs);
#endif
#if defined(MOLVEX_ROUNDED_SUM_WIDE)
            if (rounded_sum::HasWide()) check("wide", rounded_sum::RoundWide);
#endif
            // With a missing value RoundValues goes one by one.
            if (count > 0) {
                values[random() % count] = NoDoubleValue;
                TRoundedFacts missing;
                rounded_sum::RoundEach(values.data(), 0, count, scale, expected.data(), missing);
                std::vector<double> steps(count);
                const TRoundedFacts facts = RoundValues(values.data(), count, scale, steps.data());
                EXPECT_TRUE(facts.Missing);
                EXPECT_EQ(facts.Least, missing.Least);
                for (uint32_t at = 0; at < count; ++at) ASSERT_EQ(Bits(steps[at]), Bits(expected[at])) << at;
            }
        }
    }
}

TEST(UtilRoundedSumTest, ATakenBatchLeavesTheBitsOfTheValuesAddedOneByOne) {
    std::mt19937_64 random(11);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // Kinds of batches; each is taken at least once and refused at least once.
    enum TKind {
        kCents,
        kHalfway,
        kNearTheSum,
        kCrossing,
        kTowards,
        kBothSigns,
        kZerosAndMissing,
        kNotNumbers,
        kKinds
    };
    const char* const names[] = {"cents",        "halfway",    "near the sum",      "crossing",
                                 "towards zero", "both signs", "zeros and missing", "not numbers"};
    std::map<int, std::pair<int, int>> seen;  // kind: taken, refused
    for (int trial = 0; trial < 60000; ++trial) {
        const auto kind = static_cast<TKind>(trial % kKinds);
        const bool negative = random() % 2 == 0;
        const double sign = negative ? -1 : 1;
        // The sum's binade 2^exponent; near its top for a batch that crosses it.
        const int exponent = static_cast<int>(random() % 80) - 20;
        const double low = std::ldexp(1.0, exponent);
        double sum = sign * low *
                     (kind == kCrossing  ? uniform(1.95, 1.9999)
                      : kind == kTowards ? uniform(1.0, 1.02)
                                         : uniform(1.0, 1.9));
        const double step = std::ldexp(1.0, exponent - 52);
        // The values: of the sum's sign (a few of the other for both signs), to a sum's worth
        // over the batch at most.
        const int count = 1 + static_cast<int>(random() % 300);
        std::vector<double> values(static_cast<size_t>(count));
        for (double& value : values) {
            switch (kind) {
                case kCents:
                case kCrossing:
                case kTowards:
                    value = std::round(uniform(0, low / count * 0.02) * 100) / 100;
                    if (value == 0) value = 0.01;
                    break;
                case kHalfway:
                    // An odd number of half steps of the sum's binade, or of one above or below.
                    value = (2 * static_cast<double>(random() % 1000000) + 1) *
                            std::ldexp(step, static_cast<int>(random() % 3) - 2);
                    break;
                case kNearTheSum:
                    value = uniform(0, low * (random() % 8 == 0 ? 0.9 : 1e-3)) + step * 0.3;
                    break;
                case kBothSigns:
                    value = uniform(-low, low) * 1e-4;
                    break;
                case kZerosAndMissing: {
                    const int pick = static_cast<int>(random() % 4);
                    value = pick == 0 ? 0.0 : pick == 1 ? -0.0 : pick == 2 ? NoDoubleValue : uniform(0, low * 1e-5);
                    break;
                }
                case kNotNumbers:
                    value = random() % 50 == 0 ? (random() % 2 == 0 ? std::numeric_limits<double>::infinity()
                                                                    : std::numeric_limits<double>::quiet_NaN())
                                               : uniform(0, low * 1e-5);
                    break;
                case kKinds:
                    break;
            }
            if (kind != kBothSigns && !IsNoValue(value)) value = std::copysign(value, kind == kTowards ? -sign : sign);
        }
        double oneByOne = sum;
        for (const double value : values)
            if (!IsNoValue(value)) oneByOne += value;
        // The grid of the sum's binade, and now and then of the one above or below (a missed guess).
        int32_t grid = GridOf(sum);
        if (random() % 5 == 0) grid += random() % 2 == 0 ? 1 : -1;
        if (grid == kNoGrid) continue;
        std::vector<double> steps(values.size());
        const double scale = PowerOfTwo(-grid);
        const TRoundedFacts facts = RoundValues(values.data(), static_cast<uint32_t>(count), scale, steps.data());
        // Exact integers: any order gives the same total.
        double rounded = 0;
        for (size_t at = steps.size(); at-- > 0;) rounded += steps[at];
        std::pair<int, int>& counts = seen[kind];
        if (facts.Exact(scale) && !facts.Mixed() && TakeRounded(sum, rounded, grid, facts.Least < 0)) {
            ++counts.first;
            ASSERT_EQ(Bits(sum), Bits(oneByOne))
                << names[kind] << ", trial " << trial << ": " << sum << " against " << oneByOne;
        } else {
            ++counts.second;
        }
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        SCOPED_TRACE(names[kind]);
        EXPECT_GT(seen[kind].first, 0);
        EXPECT_GT(seen[kind].second, 0);
    }
}

}  // namespace
}  // namespace molvex

/*
 * Times single calls of the name functions (upper-casing with trimming, and hashing) and of the
 * formatting of a double as UTF-8. Each input is made before the timed loop, and each result
 * passes through DoNotOptimize so that the compiler cannot drop the call.
 */
#include <benchmark/benchmark.h>

#include "foundation/UtilString.h"

namespace molvex {
namespace {

// Name lookups hash and compare upper-cased, trimmed names on every request.
void BM_StrUpperTrimAscii(benchmark::State& state) {
    const TString name = u"  Revenue Planning 2025  ";
    for (auto _ : state) benchmark::DoNotOptimize(StrUpperTrim(name));
}
BENCHMARK(BM_StrUpperTrimAscii);

void BM_StrUpperTrimLatin(benchmark::State& state) {
    const TString name = u"  Umsatzplanung \u00D6sterreich M\u00E4rz  ";
    for (auto _ : state) benchmark::DoNotOptimize(StrUpperTrim(name));
}
BENCHMARK(BM_StrUpperTrimLatin);

void BM_StrHash(benchmark::State& state) {
    const TString name = u"REVENUE PLANNING 2025";
    for (auto _ : state) benchmark::DoNotOptimize(StrHash(name));
}
BENCHMARK(BM_StrHash);

void BM_FloatToStr(benchmark::State& state) {
    double v = 1234.5678;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToUtf8(v));
        // A new value per call, so the loop does not format one number over and over.
        v += 0.25;
    }
}
BENCHMARK(BM_FloatToStr);

}  // namespace
}  // namespace molvex

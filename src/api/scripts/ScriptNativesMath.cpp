/*
 * Gives scripts their mathematical functions. Each one reads its arguments from the call, computes
 * in double and returns either a double or, for Ceil, Floor, Round and Trunc, a 32-bit integer
 * made by WholeLow32. Inc and Dec work on 32-bit integers throughout. The only state that outlives
 * a call is the random generator, held per thread, and DefineMathNatives binds the functions to
 * their script names.
 */
#include <cmath>
#include <cstdint>
#include <random>

#include "api/scripts/ScriptNatives.h"
#include "foundation/UtilString.h"

// Mathematics: 64-bit floating point where a division by zero gives an infinite value and an
// invalid operation not-a-number, neither an error.

namespace molvex {

namespace {

// The low 32 bits of a whole number, as the integer results are handed back; not-a-number and
// the infinities give 0.
int32_t WholeLow32(double value) {
    if (!std::isfinite(value)) return 0;
    // The remainder keeps its sign and stays below 2^32 in size, so the cast to int64_t is defined
    // even for 1e300, where a direct cast would not be. 4294967301 gives 5, 3000000000 gives
    // -1294967296, and -1 stays -1.
    const double wrapped = std::fmod(value, 4294967296.0);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wrapped)));
}

void MathAbs(TScriptCall& call) { call.Return(TScriptValue(std::fabs(call.ArgFloat(0)))); }
void MathArcTan(TScriptCall& call) { call.Return(TScriptValue(std::atan(call.ArgFloat(0)))); }

// Both bounds count as inside. Not-a-number in any argument gives false, as does a lower bound
// above the upper one.
void MathBetween(TScriptCall& call) {
    const double number = call.ArgFloat(0);
    call.Return(TScriptValue(call.ArgFloat(1) <= number && number <= call.ArgFloat(2)));
}

void MathCeil(TScriptCall& call) { call.Return(TScriptValue(WholeLow32(std::ceil(call.ArgFloat(0))))); }
void MathCos(TScriptCall& call) { call.Return(TScriptValue(std::cos(call.ArgFloat(0)))); }

// Returns the lowered value and leaves the argument as it is. The unsigned step makes the lowest
// integer wrap to the highest; signed overflow would be undefined.
void MathDec(TScriptCall& call) {
    call.Return(TScriptValue(static_cast<int32_t>(static_cast<uint32_t>(call.ArgInteger(0)) - 1u)));
}

void MathExp(TScriptCall& call) { call.Return(TScriptValue(std::exp(call.ArgFloat(0)))); }
void MathFloor(TScriptCall& call) { call.Return(TScriptValue(WholeLow32(std::floor(call.ArgFloat(0))))); }

// The fraction keeps the sign of the value: -2.75 gives -0.75. An infinity gives not-a-number.
void MathFrac(TScriptCall& call) {
    const double value = call.ArgFloat(0);
    call.Return(TScriptValue(value - std::trunc(value)));
}

void MathInc(TScriptCall& call) {
    call.Return(TScriptValue(static_cast<int32_t>(static_cast<uint32_t>(call.ArgInteger(0)) + 1u)));
}

// Stays floating point, so it has no 32-bit limit: 3000000000.5 gives 3000000000 here, but wraps
// in Trunc.
void MathInt(TScriptCall& call) { call.Return(TScriptValue(std::trunc(call.ArgFloat(0)))); }
// Zero gives negative infinity and a negative value not-a-number.
void MathLn(TScriptCall& call) { call.Return(TScriptValue(std::log(call.ArgFloat(0)))); }

void MathNullDiv(TScriptCall& call) {
    // The third argument may be left out, so the count is checked before it is read.
    const double fallback = call.ArgCount() > 2 ? call.ArgFloat(2) : 0.0;
    call.Return(TScriptValue(SafeDivideDef(call.ArgFloat(0), call.ArgFloat(1), fallback)));
}

void MathPercent(TScriptCall& call) {
    const double divisor = call.ArgFloat(1);
    // A zero divisor gives 0 here, not an infinity. 30 of 120 gives 25.
    call.Return(TScriptValue(divisor == 0 ? 0.0 : call.ArgFloat(0) * 100 / divisor));
}

void MathPercentDeviation(TScriptCall& call) {
    const double first = call.ArgFloat(0), second = call.ArgFloat(1);
    call.Return(TScriptValue(second == 0 ? 0.0 : (second - first) * 100 / first));
}

void MathRandom(TScriptCall& call) {
    // Seeded once per thread, on its first call. Threads share no generator, so no lock is needed.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    call.Return(TScriptValue(std::uniform_real_distribution<double>(0.0, 1.0)(generator)));
}

// Halves to the even neighbour: the rounding mode of the process is the default one.
void MathRound(TScriptCall& call) { call.Return(TScriptValue(WholeLow32(std::nearbyint(call.ArgFloat(0))))); }

// Positive digits count decimals, negative ones places before the point: 3.14159 with 2 becomes
// 314.159, 314, then 3.14; 1234 with -2 becomes 12.34, 12, then 1200.
void MathRoundTo(TScriptCall& call) {
    static const double kPowers[] = {1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10,
                                     1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
                                     1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,
                                     1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20};
    const double number = call.ArgFloat(0);
    const int32_t digits = call.ArgInteger(1);
    // Keeps both table indexes, digits + 20 and 20 - digits, within 0 to 40.
    if (digits < -20 || digits > 20)
        throw EScriptError(IntToStr(digits) + u" is not within the valid range of -20..20");
    double product = number * kPowers[digits + 20];
    // From 2^52 on a double has no fraction left to round.
    if (std::fabs(product) < 4503599627370496.0) product = std::nearbyint(product);
    call.Return(TScriptValue(product * kPowers[20 - digits]));
}

void MathSin(TScriptCall& call) { call.Return(TScriptValue(std::sin(call.ArgFloat(0)))); }

void MathSqr(TScriptCall& call) {
    const double value = call.ArgFloat(0);
    call.Return(TScriptValue(value * value));
}

void MathSqrt(TScriptCall& call) { call.Return(TScriptValue(std::sqrt(call.ArgFloat(0)))); }
void MathTrunc(TScriptCall& call) { call.Return(TScriptValue(WholeLow32(std::trunc(call.ArgFloat(0))))); }

}  // namespace

void DefineMathNatives(TScriptLibrary& library) {
    library.DefineFunction(u"Abs", 1, 0, MathAbs);
    library.DefineFunction(u"ArcTan", 1, 0, MathArcTan);
    library.DefineFunction(u"Between", 3, 0, MathBetween);
    library.DefineFunction(u"Ceil", 1, 0, MathCeil);
    library.DefineFunction(u"Cos", 1, 0, MathCos);
    library.DefineFunction(u"Dec", 1, 0, MathDec);
    library.DefineFunction(u"Exp", 1, 0, MathExp);
    library.DefineFunction(u"Floor", 1, 0, MathFloor);
    library.DefineFunction(u"Frac", 1, 0, MathFrac);
    library.DefineFunction(u"Inc", 1, 0, MathInc);
    library.DefineFunction(u"Int", 1, 0, MathInt);
    library.DefineFunction(u"Ln", 1, 0, MathLn);
    // The 1 marks the last of the three arguments as optional, which MathNullDiv relies on.
    library.DefineFunction(u"NullDiv", 3, 1, MathNullDiv);
    library.DefineFunction(u"Percent", 2, 0, MathPercent);
    library.DefineFunction(u"PercentDeviation", 2, 0, MathPercentDeviation);
    library.DefineFunction(u"Random", 0, 0, MathRandom);
    library.DefineFunction(u"Round", 1, 0, MathRound);
    library.DefineFunction(u"RoundTo", 2, 0, MathRoundTo);
    library.DefineFunction(u"Sin", 1, 0, MathSin);
    library.DefineFunction(u"Sqr", 1, 0, MathSqr);
    library.DefineFunction(u"Sqrt", 1, 0, MathSqrt);
    library.DefineFunction(u"Trunc", 1, 0, MathTrunc);
}

}  // namespace molvex

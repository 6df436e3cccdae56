/*
 * Compiles script text into register bytecode and runs it, with the operators, the native bindings
 * and the limits on time, memory and call depth. A library of functions, classes and run names is
 * filled first. An engine built on it gets its globals and objects, then Compile, which takes a
 * program from the cache or makes one, then Execute, which drives the instruction loop. Engines
 * made while another runs on the same thread become its children, so a halt travels down the tree.
 * Script errors travel as faults that a script may catch, limits as a separate exception that its
 * handlers do not see.
 */
#include "script/ScriptEngine.h"

#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "foundation/UtilString.h"
#include "script/ScriptProgram.h"
#include "script/ScriptProgramCache.h"
#include "script/ScriptTree.h"
#include "script/UtilScriptLimit.h"

namespace molvex {

using namespace script;

namespace {

// Compares without regard to case, one character at a time, so names of different length are never
// equal. Setting bit 0x20 folds ASCII letters, but it also maps '[' (0x5B) onto '{' (0x7B). The
// range test after the fold therefore accepts the match for a to z only. A pair with a character
// from 128 up goes through CharUpper.
bool SameName(TStringView a, TStringView b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x == y) continue;
        if (x < 128 && y < 128) {
            if ((x | 0x20) != (y | 0x20) || !((x | 0x20) >= 'a' && (x | 0x20) <= 'z')) return false;
        } else if (CharUpper(x) != CharUpper(y)) {
            return false;
        }
    }
    return true;
}

// An error of the run at a known place: a raise (the raise's place) or a re-raise (the place of
// the first raise).
struct TScriptFault {
    TString Message;
    int32_t Row = 0;
    int32_t Column = 0;
    // False as long as the thrower did not know the place. Run then fills in the row and column of
    // the instruction that was running.
    bool Placed = false;
};

// Throws without a place, so the operators need no knowledge of the running instruction. The catch
// in Run adds it.
[[noreturn]] void RunError(const TString& message) { throw TScriptFault{message, 0, 0, false}; }

// How far the native stack may grow below the outermost run on a thread before a nested run
// (a script that runs a script) is refused: a run costs the stack of the commands in between.
constexpr ptrdiff_t kMaxNativeStack = 1 << 20;
// Address of a local in the outermost Execute on this thread, null when no run is active. Nested
// runs measure their stack depth against it.
thread_local const char* tOutermostStack = nullptr;

// How much code runs between two readings of the clock (and askings after the client): a back
// edge counts the instructions of its loop, a call those of its routine, a native call
// kNativeWeight. Counting edges alone, a loop of heavy statements read the clock seldom.
constexpr int32_t kClockInterval = 65536;
// At this weight 1024 native calls in a row use up one clock interval (65536 / 64).
constexpr int32_t kNativeWeight = 64;

// The engine executing on this thread: an engine made meanwhile belongs to its run.
thread_local TScriptEngine* tRunningEngine = nullptr;

// ---- operators -------------------------------------------------------------------------------

using VK = TScriptValueKind;

// Kinds that integer arithmetic takes without a conversion. Empty counts as 0 and True as -1, see
// WholeOf. Strings, doubles and date-times are left out and go through floating point.
inline bool IsWhole(VK k) { return k == VK::svInteger || k == VK::svInt64 || k == VK::svBoolean || k == VK::svEmpty; }

// Expects a kind that IsWhole accepts. The default branch serves Empty, but it would also turn a
// string or a double into 0 without an error.
inline int64_t WholeOf(const TScriptValue& v) {
    switch (v.Kind()) {
        case VK::svInteger:
            return v.RawInteger();
        case VK::svInt64:
            return v.RawInt64();
        case VK::svBoolean:
            return v.RawBoolean() ? -1 : 0;
        default:
            return 0;
    }
}

// Keeps whole results in the narrowest kind: 2147483647 stays 32-bit, 2147483648 becomes 64-bit.
// The instruction loop has its fast paths for the 32-bit kind, so narrowing results back keeps
// later operations on them.
inline TScriptValue WholeValue(int64_t v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        return TScriptValue(static_cast<int32_t>(v));
    return TScriptValue(v);
}

// Strings are numbers where a number meets them (as the run time converts variants).
double NumberOf(const TScriptValue& v) { return v.ToDouble(); }

// -1, 0, 1; 2 when the two do not compare (Null).
int Compare(const TScriptValue& a, const TScriptValue& b) {
    const VK ka = a.Kind(), kb = b.Kind();
    // Two Nulls are equal. Null beside anything else gives 2, which makes <> true and the other
    // five comparisons false.
    if (ka == VK::svNull || kb == VK::svNull) return ka == kb ? 0 : 2;
    if ((ka == VK::svString || ka == VK::svEmpty) && (kb == VK::svString || kb == VK::svEmpty)) {
        const TStringView x = ka == VK::svString ? TStringView(a.RawString()) : TStringView();
        const TStringView y = kb == VK::svString ? TStringView(b.RawString()) : TStringView();
        // Compares by character code, so case matters here, unlike in SameName.
        const int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Booleans need their own order, False below True. As whole numbers True would be -1 and sort
    // below False.
    if (ka == VK::svBoolean && kb == VK::svBoolean)
        return a.RawBoolean() == b.RawBoolean() ? 0 : a.RawBoolean() ? 1 : -1;
    if (IsWhole(ka) && IsWhole(kb)) {
        const int64_t x = WholeOf(a), y = WholeOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ka == VK::svArray || kb == VK::svArray || ka == VK::svObject || kb == VK::svObject) {
        // Two objects are equal when they are the same object. Different ones have no order, hence
        // 2 and not 1 or -1.
        if (ka == VK::svObject && kb == VK::svObject) return a.RawObject() == b.RawObject() ? 0 : 2;
        RunError(u"Invalid variant operation: arrays and objects do not compare.");
    }
    const double x = NumberOf(a), y = NumberOf(b);
    // The last 2 is for a NaN, which is neither below, above nor equal to anything.
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
}

// Expects one of the six comparison operators, as the default branch stands for >=. An
// incomparable pair (2) fails each test except <>, because the ordering branches look for exact
// values.
bool CompareBy(TOp op, const TScriptValue& a, const TScriptValue& b) {
    const int c = Compare(a, b);
    switch (op) {
        case TOp::opEq:
            return c == 0;
        case TOp::opNe:
            return c != 0;
        case TOp::opLt:
            return c == -1;
        case TOp::opLe:
            return c == -1 || c == 0;
        case TOp::opGt:
            return c == 1;
        default:
            return c == 1 || c == 0;
    }
}

// The general form of the binary operators, which the instruction loop falls back to when its fast
// paths do not fit. Early branches take comparison, concatenation, Null, logic, text, shifts and
// integer division. What remains is computed as 64-bit integers if both sides are whole, or else
// as doubles.
TScriptValue Arith(TOp op, const TScriptValue& a, const TScriptValue& b) {
    const VK ka = a.Kind(), kb = b.Kind();
    switch (op) {
        case TOp::opEq:
        case TOp::opNe:
        case TOp::opLt:
        case TOp::opLe:
        case TOp::opGt:
        case TOp::opGe:
            return TScriptValue(CompareBy(op, a, b));
        // Placed before the Null test, so concatenation yields a text even with a Null operand,
        // while the operators below yield Null.
        case TOp::opConcat:
            return TScriptValue(a.ToStringOrEmpty() + b.ToStringOrEmpty());
        default:
            break;
    }
    if (ka == VK::svNull || kb == VK::svNull) return TScriptValue::Null();
    if (op == TOp::opAnd || op == TOp::opOr || op == TOp::opXor) {
        // One Boolean or string operand makes the operation logical and the result a Boolean.
        // Otherwise it works on bits: 6 and 3 gives 2, 6 or 3 gives 7, 6 xor 3 gives 5.
        if (ka == VK::svBoolean || kb == VK::svBoolean || ka == VK::svString || kb == VK::svString) {
            const bool x = a.ToBoolean(), y = b.ToBoolean();
            return TScriptValue(op == TOp::opAnd ? x && y : op == TOp::opOr ? x || y : x != y);
        }
        const int64_t x = a.ToInt64(), y = b.ToInt64();
        return WholeValue(op == TOp::opAnd ? x & y : op == TOp::opOr ? x | y : x ^ y);
    }
    // Addition joins only when at least one side is a string and the other is a string or Empty.
    // "2" + 3 does not come here and is added as numbers, and Empty + Empty stays whole and gives
    // 0.
    if (op == TOp::opAdd && (ka == VK::svString || ka == VK::svEmpty) && (kb == VK::svString || kb == VK::svEmpty) &&
        (ka == VK::svString || kb == VK::svString)) {
        // Appended from the values' own texts into one: scripts build their command texts so.
        static const TString kNone;
        const TString& x = ka == VK::svString ? a.RawString() : kNone;
        const TString& y = kb == VK::svString ? b.RawString() : kNone;
        TString joined;
        joined.reserve(x.size() + y.size());
        joined.append(x).append(y);
        return TScriptValue(std::move(joined));
    }
    if (op == TOp::opShl || op == TOp::opShr) {
        const int64_t x = a.ToInt64();
        // The mask keeps the count within 0 to 63, as a C++ shift by the full width or by a
        // negative count is undefined. A count of 64 thus shifts by 0, and -1 by 63.
        const int64_t n = b.ToInt64() & 63;
        // A left operand that is not of the 64-bit kind and fits 32 bits is shifted in 32 bits,
        // otherwise in 64. The kind decides first, so a small value held as 64-bit keeps its
        // 64-bit shift.
        if (ka == VK::svInteger || (ka != VK::svInt64 && x >= std::numeric_limits<int32_t>::min() &&
                                    x <= std::numeric_limits<int32_t>::max())) {
            // Unsigned, so that a right shift brings in zeros: -8 shr 1 is 0xFFFFFFF8 >> 1 =
            // 2147483644, not -4. Counts from 32 to 63 give 0, since C++ does not define them for
            // a 32-bit operand.
            const uint32_t u = static_cast<uint32_t>(x);
            const uint32_t r = n >= 32 ? 0 : op == TOp::opShl ? u << n : u >> n;
            return TScriptValue(static_cast<int32_t>(r));
        }
        const uint64_t u = static_cast<uint64_t>(x);
        return TScriptValue(static_cast<int64_t>(op == TOp::opShl ? u << n : u >> n));
    }
    if (op == TOp::opIntDiv || op == TOp::opMod) {
        const int64_t x = a.ToInt64(), y = b.ToInt64();
        if (y == 0) RunError(u"Division by zero.");
        // The quotient would be 2^63, one past the largest 64-bit value, and C++ leaves both / and
        // % undefined for this pair. The remainder is mathematically 0, so only the division is an
        // error.
        if (x == std::numeric_limits<int64_t>::min() && y == -1) {
            if (op == TOp::opMod) return TScriptValue(int32_t{0});
            RunError(u"Integer overflow.");
        }
        // C++ truncates toward zero and the remainder takes the sign of the dividend: -7 and 2
        // give -3 and -1.
        return WholeValue(op == TOp::opIntDiv ? x / y : x % y);
    }
    const bool wholeA = IsWhole(ka), wholeB = IsWhole(kb);
    // Division and power are left to floating point even for whole operands, so 6 / 3 gives the
    // double 2. Only addition, subtraction and multiplication reach the block, which is why its
    // last else can stand for multiplication.
    if (wholeA && wholeB && op != TOp::opDiv && op != TOp::opPow) {
        const int64_t x = WholeOf(a), y = WholeOf(b);
        int64_t r;
        bool overflow;
        if (op == TOp::opAdd)
            overflow = __builtin_add_overflow(x, y, &r);
        else if (op == TOp::opSub)
            overflow = __builtin_sub_overflow(x, y, &r);
        else
            overflow = __builtin_mul_overflow(x, y, &r);
        if (!overflow) return WholeValue(r);
        // Past 64 bits the result goes on as a floating-point number.
    }
    // Recomputes from the operands, also after an overflow, because r of the integer block then
    // holds just the wrapped low 64 bits.
    const double x = NumberOf(a), y = NumberOf(b);
    double r = 0;
    switch (op) {
        case TOp::opAdd:
            r = x + y;
            break;
        case TOp::opSub:
            r = x - y;
            break;
        case TOp::opMul:
            r = x * y;
            break;
        case TOp::opDiv:
            // Floating-point exceptions are masked: a division by zero gives an infinity (0 / 0 not a
            // number) and the script goes on; only the integer divisions stop it.
            r = x / y;
            break;
        case TOp::opPow:
            r = std::pow(x, y);
            break;
        default:
            RunError(u"Invalid variant operation.");
    }
    // A date-time moved by days stays a date-time; the difference of two is a number of days.
    const bool dateA = ka == VK::svDateTime, dateB = kb == VK::svDateTime;
    // Two dates added, or one subtracted from another, fall through to a plain double. A number
    // minus a date does too.
    if ((op == TOp::opAdd && (dateA != dateB)) || (op == TOp::opSub && dateA && !dateB))
        return TScriptValue::DateTime(r);
    return TScriptValue(r);
}

// Two operators share this: opNot, and any other code is taken as negation. Null passes through
// unchanged.
TScriptValue UnaryOp(TOp op, const TScriptValue& a) {
    const VK k = a.Kind();
    if (k == VK::svNull) return a;
    if (op == TOp::opNot) {
        if (k == VK::svBoolean || k == VK::svString) return TScriptValue(!a.ToBoolean());
        // Complements the bits: not 5 gives -6. Booleans and strings were handled above as logic,
        // so the two meanings do not mix.
        if (k == VK::svInteger) return TScriptValue(~a.RawInteger());
        // The complement of 0, since Empty counts as 0.
        if (k == VK::svEmpty) return TScriptValue(int32_t{-1});
        return WholeValue(~a.ToInt64());
    }
    switch (k) {
        case VK::svInteger:
            // Widened before negating, because 2147483648, the negative of the smallest 32-bit
            // value, exists only in 64 bits.
            return WholeValue(-static_cast<int64_t>(a.RawInteger()));
        case VK::svInt64:
            // The smallest 64-bit value has no positive counterpart in 64 bits, so its negative
            // goes on as the double 2^63.
            if (a.RawInt64() == std::numeric_limits<int64_t>::min())
                return TScriptValue(-static_cast<double>(a.RawInt64()));
            return TScriptValue(-a.RawInt64());
        case VK::svDateTime:
            return TScriptValue::DateTime(-a.RawDouble());
        case VK::svEmpty:
            return TScriptValue(int32_t{0});
        case VK::svBoolean:
            // True is -1 as a number, so its negative is 1.
            return TScriptValue(int32_t{a.RawBoolean() ? 1 : 0});
        default:
            return TScriptValue(-a.ToDouble());
    }
}

// Only the two kinds that the instruction loop handles inline. A date-time is left out because
// Arith has to keep its kind in the result, and a 64-bit integer because a double would lose
// digits past 2^53.
inline bool IsFastNumber(VK k) { return k == VK::svInteger || k == VK::svDouble; }
// Expects a kind that IsFastNumber accepts, as whatever is not a 32-bit integer is read as a raw
// double.
inline double FastDouble(const TScriptValue& v) {
    return v.Kind() == VK::svInteger ? static_cast<double>(v.RawInteger()) : v.RawDouble();
}

inline bool Truth(const TScriptValue& v) {
    if (v.Kind() == VK::svBoolean) return v.RawBoolean();
    return v.ToBoolean();
}

TString LimitMessage(TScriptStop stop) {
    // The fallback text makes sure that a stopped run does not report an empty message.
    TString message = ScriptLimitMessage(stop);
    if (message.empty()) message = u"The script was stopped.";
    return message;
}

}  // namespace

// ---- classes, library, budget ----------------------------------------------------------------

TScriptMethod& TScriptClass::DefineMethod(TString name, int32_t maxArgs, int32_t optionalArgs, TScriptNative native) {
    FMethods.push_back({std::move(name), maxArgs, optionalArgs, {}, native});
    return FMethods.back();
}

// A null setter makes the property read-only to a script. A read uses the getter only if the
// script passes exactly indexCount indexes.
TScriptProperty& TScriptClass::DefineProperty(TString name, int32_t indexCount, TScriptNative getter,
                                              TScriptNative setter) {
    FProperties.push_back({std::move(name), indexCount, getter, setter});
    return FProperties.back();
}

// Searches in order of definition, so of two methods whose names differ only in case the first is
// found. Null means no match, which the caller reports.
const TScriptMethod* TScriptClass::FindMethod(TStringView name) const {
    for (const TScriptMethod& m : FMethods)
        if (SameName(m.Name, name)) return &m;
    return nullptr;
}

const TScriptProperty* TScriptClass::FindProperty(TStringView name) const {
    for (const TScriptProperty& p : FProperties)
        if (SameName(p.Name, name)) return &p;
    return nullptr;
}

void TScriptLibrary::AddConstant(TString name, TScriptValue value) {
    FConstants.push_back({std::move(name), std::move(value)});
}

TScriptMethod& TScriptLibrary::DefineFunction(TString name, int32_t maxArgs, int32_t optionalArgs, TScriptNative native,
                                              std::vector<int32_t> byReference) {
    FFunctions.push_back({std::move(name), maxArgs, optionalArgs, std::move(byReference), native});
    return FFunctions.back();
}

TScriptClass& TScriptLibrary::DefineClass(TString name) {
    // Each class is held by its own pointer, so the reference returned, and the address that
    // DeclareRunObject keeps, stay valid as more classes are added.
    FClasses.push_back(std::make_unique<TScriptClass>(std::move(name)));
    return *FClasses.back();
}

// The position in this list is the constant's slot. An engine sizes its values by the list when it
// is constructed, so names have to be declared before that.
void TScriptLibrary::DeclareRunConstant(TString name) { FRunConstants.push_back(std::move(name)); }

// Keeps the address of the class, which must therefore live as long as the library is used.
void TScriptLibrary::DeclareRunObject(TString name, const TScriptClass& objectClass) {
    FRunObjects.push_back({std::move(name), &objectClass});
}

size_t TScriptBudget::FreeBytes() const {
    const size_t used = UsedBytes();
    // Compares before subtracting, because the unsigned difference would wrap to a huge amount
    // once the use exceeds the limit.
    return used >= FMaxBytes ? 0 : FMaxBytes - used;
}

void TScriptBudget::SetAbandonedCheck(std::function<bool()> check) {
    FAbandonedCheck = std::move(check);
    // Clears the time of the last asking, so the interval counted for the previous check does not
    // hold back the new one.
    FAbandonedAsked = {};
}

bool TScriptBudget::Abandoned() {
    // Once the answer is yes it stays yes and the check is not called again. Without a check the
    // run does not count as abandoned.
    if (FAbandoned || !FAbandonedCheck) return FAbandoned;
    const auto now = std::chrono::steady_clock::now();
    // Within the interval the answer is no without asking, so a frequent caller costs a clock
    // reading and not a call of the check.
    if (now - FAbandonedAsked < kAbandonedInterval) return false;
    FAbandonedAsked = now;
    FAbandoned = FAbandonedCheck();
    return FAbandoned;
}

bool TScriptBudget::Charge(size_t bytes) {
    // Adds first and tests afterwards, so two threads cannot both pass the test on the same old
    // total. With a limit of 100 and 90 used, a charge of 20 reaches 110, is taken back and
    // refused. The second test catches a sum that wraps around.
    const size_t before = FUsedBytes.fetch_add(bytes, std::memory_order_relaxed);
    if (before + bytes > FMaxBytes || before + bytes < before) {
        FUsedBytes.fetch_sub(bytes, std::memory_order_relaxed);
        return false;
    }
    return true;
}

// Expects an amount that was charged before. Releasing more would wrap the unsigned count.
void TScriptBudget::Release(size_t bytes) { FUsedBytes.fetch_sub(bytes, std::memory_order_relaxed); }

// ---- the engine ------------------------------------------------------------------------------

struct TScriptEngine::TState {
    std::shared_ptr<const TScriptProgram> Program;
    std::vector<TScriptValue> Constants;  // the program's, copied for this run
    // Values of the library's run constants, in the order of their declaration. GETRC reads them
    // by that index.
    std::vector<TScriptValue> RunConstants;
    // Script values hold pointers to these elements, so the vector must not be resized after the
    // constructor.
    std::vector<TScriptObject> Objects;
    // Guards the halt's marks, the waits and the runs inside this one.
    std::mutex WaitMutex;
    std::condition_variable WaitWake;
    // Engines constructed while this one was executing. They are not owned: each enters itself in
    // its constructor and leaves in its destructor.
    std::vector<TScriptEngine*> Children;

    // What a call saves of its caller: the routine, the instruction to resume at, the start of its
    // registers and the register, counted from Base, that receives the result.
    struct TFrame {
        const TFunc* Func;
        int32_t Pc;
        size_t Base;
        int32_t ResultReg;
    };
    // An open try block. Depth is the number of frames when it was entered, and an error unwinds
    // to that number. Base is an index and not a pointer because the stack may move when it grows.
    struct THandler {
        size_t Depth;
        const TFunc* Func;
        size_t Base;
        int32_t Target;
        int32_t ErrorReg;
    };
    // One array for the registers of all active routines, each seeing a window that starts at its
    // base. The main routine's window starts at 0, so its registers double as the script's
    // globals.
    std::vector<TScriptValue> Stack;
    std::vector<TFrame> Frames;
    std::vector<THandler> Handlers;

    void Run(TScriptEngine& engine, TScriptError& where);
};

TScriptEngine::TScriptEngine(std::shared_ptr<const TScriptLibrary> library, std::shared_ptr<TScriptBudget> budget,
                             void* host)
    : FLibrary(std::move(library)),
      FBudget(std::move(budget)),
      FHost(host),
      FState(std::make_unique<TState>()),
      FParent(tRunningEngine) {
    FState->RunConstants.resize(FLibrary->RunConstants().size());
    FState->Objects.resize(FLibrary->RunObjects().size());
    // Only the class is set here. The instance stays null until SetObject supplies it or GETOBJ
    // has it made on first use.
    for (size_t i = 0; i < FState->Objects.size(); ++i) FState->Objects[i].Class = FLibrary->RunObjects()[i].Class;
    if (FParent) {
        // Under the parent's lock, so that a halt of the parent either finds this run or was
        // marked before and is taken over here.
        std::lock_guard lock(FParent->FState->WaitMutex);
        FParent->FState->Children.push_back(this);
        if (FParent->Halted()) FStop = TScriptStop::stHalt;
    }
}

TScriptEngine::~TScriptEngine() {
    // Once removed under the parent's lock, this engine can no longer be reached by a halt of the
    // parent.
    if (FParent) {
        std::lock_guard lock(FParent->FState->WaitMutex);
        std::erase(FParent->FState->Children, this);
    }
    {
        std::lock_guard lock(FState->WaitMutex);
        // Children that outlive this engine become roots of their own, so they do not follow a
        // dangling parent pointer.
        for (TScriptEngine* child : FState->Children) child->FParent = nullptr;
    }
    // The run's values go back to the budget they were charged to.
    FState.reset();
}

// The outermost run of the tree. When the client is gone that one is halted, which stops the runs
// in between too.
TScriptEngine& TScriptEngine::Root() {
    TScriptEngine* root = this;
    while (root->FParent) root = root->FParent;
    return *root;
}

void TScriptEngine::SetGlobal(TStringView name, TScriptValue value) {
    const auto& names = FLibrary->RunConstants();
    for (size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i], name)) {
            FState->RunConstants[i] = std::move(value);
            return;
        }
    }
    throw std::invalid_argument("SetGlobal of a name the library does not declare: " + StrToUtf8(name));
}

// Stores the pointer without taking ownership, so the instance must outlive its use by the script.
// An undeclared name throws.
void TScriptEngine::SetObject(TStringView name, void* instance) {
    const auto& objects = FLibrary->RunObjects();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (SameName(objects[i].Name, name)) {
            FState->Objects[i].Instance = instance;
            return;
        }
    }
    throw std::invalid_argument("SetObject of a name the library does not declare: " + StrToUtf8(name));
}

bool TScriptEngine::Compile(TScriptSyntax syntax, const TStringList& lines, TScriptError& error) {
    // Dropped before anything can fail, so after a failed compile Execute reports an uncompiled
    // script and does not run the previous one.
    FState->Program.reset();
    FState->Constants.clear();
    // A compile is part of the run: the server's stop halts it as it halts an execution.
    FRunning = true;
    struct TRunningGuard {
        std::atomic<bool>& Flag;
        ~TRunningGuard() { Flag = false; }
    } running{FRunning};
    std::shared_ptr<const TScriptProgram> program;
    try {
        // Comes before the cache lookup, so a run already halted or out of time fails here even if
        // its program is cached.
        CheckStop();
        TScriptProgramCache& cache = TScriptProgramCache::Programs();
        // The same text may compile differently against another library or syntax, so both are
        // part of the key.
        const TScriptProgramCache::TKey key = TScriptProgramCache::Key(FLibrary.get(), syntax, lines);
        program = cache.Find(key, FLibrary);
        if (!program) {
            // A text of many thousand lines takes its time: the halt and the time limit are
            // looked at as it goes.
            const TCompileCheck check = [this] { CheckStop(); };
            std::unique_ptr<TUnit> unit =
                syntax == TScriptSyntax::ssPascal ? ParsePascal(lines, check) : ParseBasic(lines, check);
            program = CompileUnit(*unit, *FLibrary, lines, check);
            // Reached only after a successful compile, since an error in parsing or compiling
            // throws past it. A wrong text is therefore compiled anew each time.
            cache.Add(key, FLibrary, program);
        }
    } catch (const TCompileError& e) {
        error = {e.Message, e.Row, e.Column};
        return false;
    } catch (const TScriptLimit& limit) {
        TScriptStop expected = TScriptStop::stNone;
        // The first reason recorded wins, and the message is made from that one, which may differ
        // from the limit caught here. A halt counts as a failure here, whereas Execute returns
        // true for it.
        FStop.compare_exchange_strong(expected, limit.Stop);
        error = {LimitMessage(FStop.load()), 0, 0};
        return false;
    }
    FState->Program = program;
    // The order must match the program's, because the instructions address constants by index.
    FState->Constants.reserve(program->Constants.size());
    // Strings are copied: payload counts are not shared between threads.
    for (const TScriptValue& c : program->Constants)
        FState->Constants.push_back(c.IsString() ? TScriptValue(TString(c.RawString())) : c);
    return true;
}

bool TScriptEngine::Execute(TScriptError& error) {
    if (!FState->Program) {
        error = {u"The script is not compiled.", 0, 0};
        return false;
    }
    // A run halted before it began counts as ended without an error. Its callers cannot tell from
    // the result alone that nothing ran.
    if (FStop.load() == TScriptStop::stHalt) return true;
    FRunning = true;
    struct TRunningGuard {
        std::atomic<bool>& Flag;
        TScriptEngine* Outer;
        ~TRunningGuard() {
            Flag = false;
            tRunningEngine = Outer;
        }
    } running{FRunning, tRunningEngine};
    // From here on, engines constructed on this thread become children of this one. The guard puts
    // the outer engine back on each way out, so nested runs restore it in turn.
    tRunningEngine = this;
    TScriptMemoryScope memory(&FBudget);
    char marker = 0;
    const bool outermost = tOutermostStack == nullptr;
    // The first run on the thread sets the reference point and its guard clears it again. Nested
    // runs leave it alone.
    if (outermost) tOutermostStack = &marker;
    struct TStackGuard {
        bool Outermost;
        ~TStackGuard() {
            if (Outermost) tOutermostStack = nullptr;
        }
    } stackGuard{outermost};
    TScriptError where;
    try {
        // The stack grows downward, so the outer address minus this one is the depth in bytes.
        // More than 1 MiB (1048576) refuses the nested run before it enters the loop.
        if (!outermost && tOutermostStack - &marker > kMaxNativeStack) throw TScriptLimit{TScriptStop::stStack};
        // A run inside another starts with the time and the halt of the run it belongs to.
        CheckStop();
        // The main routine takes one level of call depth itself. The guard is created after the
        // check, so a refused entry is not given back.
        if (!FBudget->EnterCall()) throw TScriptLimit{TScriptStop::stStack};
        struct TDepthGuard {
            TScriptBudget& Budget;
            ~TDepthGuard() { Budget.LeaveCall(); }
        } depth{*FBudget};
        // Each entry in Frames stands for one successful EnterCall in CALL, and the depth guard
        // returns just the main routine's own. The frames still open are therefore counted off on
        // both paths.
        try {
            FState->Run(*this, where);
        } catch (...) {
            // Frames abandoned by an error leave the call depth too.
            for (size_t i = 0; i < FState->Frames.size(); ++i) FBudget->LeaveCall();
            FState->Frames.clear();
            FState->Handlers.clear();
            FState->Stack.clear();
            throw;
        }
        // A halt makes Run return from the middle of nested calls, so frames can be left here as
        // well.
        for (size_t i = 0; i < FState->Frames.size(); ++i) FBudget->LeaveCall();
        FState->Frames.clear();
        FState->Handlers.clear();
        FState->Stack.clear();
        return true;
    } catch (const TScriptLimit& limit) {
        // A halt is not an error of the script. Neither is a limit met after the halt was
        // recorded, which the test after the exchange covers.
        if (limit.Stop == TScriptStop::stHalt) return true;
        TScriptStop expected = TScriptStop::stNone;
        FStop.compare_exchange_strong(expected, limit.Stop);
        if (FStop.load() == TScriptStop::stHalt) return true;
        error = {LimitMessage(limit.Stop), where.Row, where.Column};
        return false;
    } catch (const TScriptFault& fault) {
        // A fault brings its own place, which may be that of an earlier raise, so the place last
        // noted by Run is not used.
        error = {fault.Message, fault.Row, fault.Column};
        return false;
    }
}

std::shared_ptr<const TScriptProgram> TScriptEngine::Program() const { return FState->Program; }

void TScriptEngine::Halt() {
    {
        std::lock_guard lock(FState->WaitMutex);
        TScriptStop expected = TScriptStop::stNone;
        // Replaces only stNone, so a limit recorded earlier stays the reason.
        FStop.compare_exchange_strong(expected, TScriptStop::stHalt);
        // The runs inside this one cannot end while the lock is held: each leaves under it.
        for (TScriptEngine* child : FState->Children) child->Halt();
    }
    // The mark was set under the mutex that Wait holds while it tests the mark, so the wake-up
    // cannot fall between its test and its sleep.
    FState->WaitWake.notify_all();
}

// Asks for the halt first, then the clock, then the client, from the cheapest to the dearest. A
// passed deadline is only returned, not recorded. A client that has gone halts the whole tree.
TScriptStop TScriptEngine::StopReason() {
    if (FStop.load(std::memory_order_relaxed) == TScriptStop::stHalt) return TScriptStop::stHalt;
    if (std::chrono::steady_clock::now() >= FBudget->Deadline()) return TScriptStop::stTime;
    if (FBudget->Abandoned()) {
        Root().Halt();
        return TScriptStop::stHalt;
    }
    return TScriptStop::stNone;
}

// For code that can throw. The exception passes the script's own try blocks, so a script cannot
// catch its stop and carry on.
void TScriptEngine::CheckStop() {
    const TScriptStop reason = StopReason();
    if (reason != TScriptStop::stNone) throw TScriptLimit{reason};
}

void TScriptEngine::CheckFits(size_t bytes) const {
    if (!FBudget->Fits(bytes)) throw TScriptLimit{TScriptStop::stMemory};
}

// Returns true when the time has passed and false when the run was stopped meanwhile. Running into
// the time limit throws instead. A negative time returns at once.
bool TScriptEngine::Wait(int64_t milliseconds) {
    if (milliseconds < 0) return true;
    // The cap of 2^40 ms, about 35 years, keeps the sum in range. The largest 64-bit number of
    // milliseconds would overflow when converted to the clock's finer unit.
    const auto wanted =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min<int64_t>(milliseconds, int64_t{1} << 40));
    const auto deadline = FBudget->Deadline();
    const auto stopped = [&] { return FStop.load() != TScriptStop::stNone; };
    for (;;) {
        {
            // In slices, to ask after the client in between.
            std::unique_lock lock(FState->WaitMutex);
            const auto slice = std::chrono::steady_clock::now() + TScriptBudget::kAbandonedInterval;
            // Sleeps until the earliest of three times: the end wanted, the deadline and the end
            // of the slice. A halt wakes it sooner, and the predicate sends a spurious wake-up
            // back to sleep.
            FState->WaitWake.wait_until(lock, std::min({wanted, deadline, slice}), stopped);
            if (stopped()) return false;
        }
        const auto now = std::chrono::steady_clock::now();
        // The deadline counts only if it comes before the end wanted. A wait of 10 s with 3 s left
        // throws after about 3 s, while a wait of 2 s ends normally.
        if (deadline < wanted && now >= deadline) throw TScriptLimit{TScriptStop::stTime};
        if (now >= wanted) return true;
        // Asked after the lock is released. Halt takes the WaitMutex of this engine too, and
        // locking a std::mutex twice on one thread is undefined.
        if (FBudget->Abandoned()) {
            Root().Halt();
            return false;
        }
    }
}

// ---- the virtual machine ---------------------------------------------------------------------

void TScriptEngine::TState::Run(TScriptEngine& engine, TScriptError& where) {
    const TScriptProgram& program = *Program;
    const std::vector<TFunc>& funcs = program.Funcs;
    const TScriptValue* K = Constants.data();
    TScriptBudget& budget = *engine.FBudget;
    const std::atomic<TScriptStop>& stop = engine.FStop;
    // Read once, so the loop does not see a deadline changed during the run.
    const auto deadline = budget.Deadline();

    Stack.clear();
    Frames.clear();
    Handlers.clear();
    // The extra 256 registers let shallow calls run without growing the stack.
    Stack.resize(static_cast<size_t>(std::max(funcs[0].NumRegs, 16)) + 256);
    const TFunc* func = &funcs[0];
    size_t base = 0;
    // Caches the start of the current window. It goes stale when the stack grows or the base
    // changes, and each place that does either sets it again.
    TScriptValue* R = Stack.data();
    const TInstr* code = func->Code.data();
    int32_t pc = 0;
    int32_t ticks = kClockInterval;
    const TScriptMethod* lastMethod = nullptr;

    // The place of the instruction running, for an error report.
    const auto place = [&]() {
        // pc has already moved past the running instruction, so the place is one back. It is 0
        // right after a call, where the first instruction of the new routine is reported.
        const int32_t at = pc > 0 ? pc - 1 : 0;
        if (static_cast<size_t>(at) < func->Positions.size()) {
            where.Row = func->Positions[at].Row;
            where.Column = func->Positions[at].Column;
        }
    };
    // Now and then, by the weight of the code run since: the clock, and whether the client is
    // still there. False when the run was halted.
    const auto tick = [&](int32_t weight) -> bool {
        if ((ticks -= weight) > 0) return true;
        ticks = kClockInterval;
        if (std::chrono::steady_clock::now() >= deadline) {
            place();
            throw TScriptLimit{TScriptStop::stTime};
        }
        if (budget.Abandoned()) {
            engine.Root().Halt();
            // False makes Run return normally, so a halt ends the run without an exception.
            return false;
        }
        return true;
    };
    // A back edge or a call: the halt at once.
    const auto check = [&](int32_t weight) -> bool {
        if (stop.load(std::memory_order_relaxed) != TScriptStop::stNone) return false;
        return tick(weight);
    };
    const auto ensureStack = [&](size_t size) {
        if (size > Stack.size()) {
            // Grows by half more than needed: 400 registers required give 600. Growing moves the
            // values, so references into registers taken earlier are invalid afterwards.
            Stack.resize(size + size / 2);
            R = Stack.data() + base;
        }
    };

// An operand from 0 up is a register of the current window, a negative one a constant: -1 is K[0],
// -3 is K[2].
#define RK(x) ((x) >= 0 ? R[(x)] : K[-(x)-1])

    // The try block lies inside this loop, so after an error the catch can set the handler's
    // position and the next round goes on from there.
    for (;;) {
        try {
            for (;;) {
                const TInstr& in = code[pc++];
                switch (in.Op) {
                    case TOpCode::MOVE:
                        R[in.A] = R[in.B];
                        break;
                    case TOpCode::ADD: {
                        const TScriptValue& b = RK(in.B);
                        const TScriptValue& c = RK(in.C);
                        if (b.Kind() == VK::svInteger && c.Kind() == VK::svInteger) {
                            // Two 32-bit values cannot overflow a 64-bit sum. 2000000000 +
                            // 2000000000 gives 4000000000, stored in the 64-bit kind. The sum is
                            // complete before the write, as the target may be one of the operands.
                            const int64_t r = static_cast<int64_t>(b.RawInteger()) + c.RawInteger();
                            if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
                                R[in.A].SetInteger(static_cast<int32_t>(r));
                            else
                                R[in.A].SetInt64(r);
                        } else if (IsFastNumber(b.Kind()) && IsFastNumber(c.Kind())) {
                            R[in.A].SetDouble(FastDouble(b) + FastDouble(c));
                        } else {
                            R[in.A] = Arith(TOp::opAdd, b, c);
                        }
                        break;
                    }
                    case TOpCode::SUB: {
                        const TScriptValue& b = RK(in.B);
                        const TScriptValue& c = RK(in.C);
                        if (b.Kind() == VK::svInteger && c.Kind() == VK::svInteger) {
                            const int64_t r = static_cast<int64_t>(b.RawInteger()) - c.RawInteger();
                            if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
                                R[in.A].SetInteger(static_cast<int32_t>(r));
                            else
                                R[in.A].SetInt64(r);
                        } else if (IsFastNumber(b.Kind()) && IsFastNumber(c.Kind())) {
                            R[in.A].SetDouble(FastDouble(b) - FastDouble(c));
                        } else {
                            R[in.A] = Arith(TOp::opSub, b, c);
                        }
                        break;
                    }
                    case TOpCode::MUL: {
                        const TScriptValue& b = RK(in.B);
                        const TScriptValue& c = RK(in.C);
                        if (b.Kind() == VK::svInteger && c.Kind() == VK::svInteger) {
                            // The product of two 32-bit values is at most 2^62 in size, so it fits
                            // 64 bits.
                            const int64_t r = static_cast<int64_t>(b.RawInteger()) * c.RawInteger();
                            if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
                                R[in.A].SetInteger(static_cast<int32_t>(r));
                            else
                                R[in.A].SetInt64(r);
                        } else if (IsFastNumber(b.Kind()) && IsFastNumber(c.Kind())) {
                            const double r = FastDouble(b) * FastDouble(c);
                            if (!std::isfinite(r))
                                R[in.A] = Arith(TOp::opMul, b, c);
                            else
                                R[in.A].SetDouble(r);
                        } else {
                            R[in.A] = Arith(TOp::opMul, b, c);
                        }
                        break;
                    }
                    case TOpCode::DIV: {
                        const TScriptValue& b = RK(in.B);
                        const TScriptValue& c = RK(in.C);
                        // Gives a double even for two integers, as Arith does. A zero divisor is
                        // left to Arith.
                        if (IsFastNumber(b.Kind()) && IsFastNumber(c.Kind()) && FastDouble(c) != 0)
                            R[in.A].SetDouble(FastDouble(b) / FastDouble(c));
                        else
                            R[in.A] = Arith(TOp::opDiv, b, c);
                        break;
                    }
                    case TOpCode::EQ:
                    case TOpCode::NE:
                    case TOpCode::LT:
                    case TOpCode::LE:
                    case TOpCode::GT:
                    case TOpCode::GE: {
                        const TScriptValue& b = RK(in.B);
                        const TScriptValue& c = RK(in.C);
                        bool r;
                        if (IsFastNumber(b.Kind()) && IsFastNumber(c.Kind())) {
                            // NaN gives the same answers here as in CompareBy: only <> is true.
                            const double x = FastDouble(b), y = FastDouble(c);
                            switch (in.Op) {
                                case TOpCode::EQ:
                                    r = x == y;
                                    break;
                                case TOpCode::NE:
                                    r = x != y;
                                    break;
                                case TOpCode::LT:
                                    r = x < y;
                                    break;
                                case TOpCode::LE:
                                    r = x <= y;
                                    break;
                                case TOpCode::GT:
                                    r = x > y;
                                    break;
                                default:
                                    r = x >= y;
                                    break;
                            }
                        } else {
                            static constexpr TOp kOps[] = {TOp::opEq, TOp::opNe, TOp::opLt,
                                                           TOp::opLe, TOp::opGt, TOp::opGe};
                            // Finds the operator by its distance from EQ, so the six opcodes must
                            // stay consecutive and in the order of kOps.
                            r = CompareBy(kOps[static_cast<int>(in.Op) - static_cast<int>(TOpCode::EQ)], b, c);
                        }
                        R[in.A].SetBoolean(r);
                        break;
                    }
                    case TOpCode::LOADK:
                        R[in.A] = K[in.B];
                        break;
                    case TOpCode::CLEAR:
                        // D is a plain constant index here, not the signed form RK takes. A
                        // negative one resets the register to an Empty value.
                        R[in.A] = in.D >= 0 ? K[in.D] : TScriptValue();
                        break;
                    case TOpCode::GETG:
                        // Indexes the stack from its start and not from the current base, which
                        // reaches the main routine's registers from any depth.
                        R[in.A] = Stack[static_cast<size_t>(in.B)];
                        break;
                    case TOpCode::SETG:
                        Stack[static_cast<size_t>(in.A)] = R[in.B];
                        break;
                    case TOpCode::GETRC:
                        R[in.A] = RunConstants[static_cast<size_t>(in.B)];
                        break;
                    case TOpCode::GETOBJ: {
                        TScriptObject& object = Objects[static_cast<size_t>(in.B)];
                        // Makes the object at its first use, so a script that does not touch it
                        // does not cause it to be made. The instance is kept for the run, and a
                        // maker that gave null is asked again.
                        if (!object.Instance && engine.FObjectMaker)
                            object.Instance = engine.FObjectMaker(engine.FHost, static_cast<size_t>(in.B));
                        R[in.A] = TScriptValue::Object(&object);
                        break;
                    }
                    case TOpCode::ARITH:
                        R[in.A] = Arith(static_cast<TOp>(in.D), RK(in.B), RK(in.C));
                        break;
                    case TOpCode::UNARY:
                        R[in.A] = UnaryOp(static_cast<TOp>(in.D), R[in.B]);
                        break;
                    case TOpCode::JMP:
                        pc = in.A;
                        break;
                    case TOpCode::LOOP:
                        // Weighs the edge by the length of its body: a jump from 50 back to 20
                        // counts 30, and at least 1. The check comes before pc changes, so a time
                        // stop reports this instruction's place.
                        if (!check(std::max(pc - in.A, 1))) return;
                        pc = in.A;
                        break;
                    case TOpCode::JMPF:
                        if (!Truth(R[in.A])) pc = in.B;
                        break;
                    case TOpCode::JMPT:
                        if (Truth(R[in.A])) pc = in.B;
                        break;
                    case TOpCode::JMPANDF:
                        // Skips the right side only when the left is a real False, which stays in
                        // the register as the result. Other values go on, because the operator may
                        // be bitwise and need both sides: 6 and 3 is 2.
                        if (R[in.A].Kind() == VK::svBoolean && !R[in.A].RawBoolean()) pc = in.B;
                        break;
                    case TOpCode::JMPORT:
                        // The counterpart for or: only a real True decides the result without the
                        // right side.
                        if (R[in.A].Kind() == VK::svBoolean && R[in.A].RawBoolean()) pc = in.B;
                        break;
                    case TOpCode::FORTEST:
                    case TOpCode::FORSTEP: {
                        TScriptValue& v = R[in.A];
                        const TScriptValue& limit = RK(in.B);
                        const TScriptValue& step = RK(in.C);
                        if (v.Kind() == VK::svInteger && limit.Kind() == VK::svInteger &&
                            step.Kind() == VK::svInteger) {
                            // Counted in 64 bits, so a loop up to 2147483647 can step to
                            // 2147483648, see that it is past the limit and end. In 32 bits the
                            // addition would overflow.
                            int64_t n = v.RawInteger();
                            if (in.Op == TOpCode::FORSTEP) n += step.RawInteger();
                            const bool inside =
                                step.RawInteger() >= 0 ? n <= limit.RawInteger() : n >= limit.RawInteger();
                            if (in.Op == TOpCode::FORTEST) {
                                if (!inside) pc = in.D;
                            } else if (inside) {
                                // Written only while inside the limit, so the cast cannot lose
                                // anything. After a loop from 1 to 3 the variable keeps 3, not 4.
                                v.SetInteger(static_cast<int32_t>(n));
                                if (!check(std::max(pc - in.D, 1))) return;
                                pc = in.D;
                            }
                            break;
                        }
                        // A start value such as the text "3" or a Boolean is turned into a number
                        // in the variable itself. Whole values below 2^31 in size become integers,
                        // others doubles, so later rounds can take the integer path.
                        if (!v.IsNumeric() || v.Kind() == VK::svBoolean) {
                            const double d = v.ToDouble();
                            if (d == std::floor(d) && std::fabs(d) < 2147483648.0)
                                v.SetInteger(static_cast<int32_t>(d));
                            else
                                v.SetDouble(d);
                        }
                        const double s = step.ToDouble();
                        const double l = limit.ToDouble();
                        if (in.Op == TOpCode::FORTEST) {
                            if (s == 0 && in.C >= 0) RunError(u"The step of a For loop is 0.");
                            const double n = v.ToDouble();
                            // Written as a negation so that a NaN on either side ends the loop.
                            if (!(s >= 0 ? n <= l : n >= l)) pc = in.D;
                            break;
                        }
                        TScriptValue next = Arith(TOp::opAdd, v, step);
                        const double n = next.ToDouble();
                        // As in the integer path, the variable takes the new value only if another
                        // round follows. Arith makes the sum, so a 64-bit or date-time variable
                        // keeps its kind.
                        if (s >= 0 ? n <= l : n >= l) {
                            v = std::move(next);
                            if (!check(std::max(pc - in.D, 1))) return;
                            pc = in.D;
                        }
                        break;
                    }
                    case TOpCode::CALL: {
                        const TFunc& f = funcs[static_cast<size_t>(in.B)];
                        // Each entry is given back by RET, by the unwinding after an error or by
                        // Execute. A refusal is a limit, so runaway recursion cannot be caught by
                        // the script.
                        if (!budget.EnterCall()) {
                            place();
                            throw TScriptLimit{TScriptStop::stStack};
                        }
                        Frames.push_back({func, pc, base, in.A});
                        // The arguments lie right after the result register and become the first
                        // registers of the new window without being copied. With base 100 and A =
                        // 5 they start at 106, register 0 of the routine called.
                        const size_t newBase = base + static_cast<size_t>(in.A) + 1;
                        // Must come before R is set to the new window, as growing moves the stack.
                        // func is still the caller's here, and the frame was saved with indexes
                        // only.
                        ensureStack(newBase + static_cast<size_t>(f.NumRegs) + 8);
                        func = &f;
                        code = f.Code.data();
                        pc = 0;
                        base = newBase;
                        R = Stack.data() + base;
                        // The frame is already pushed if this returns, and Execute then gives its
                        // call level back.
                        if (!check(std::max(static_cast<int32_t>(f.Code.size()), 1))) return;
                        break;
                    }
                    case TOpCode::RET: {
                        // Taken out first, because the clearing that follows would erase a result
                        // held in a local register.
                        TScriptValue result = in.A >= 0 ? std::move(R[in.A]) : TScriptValue();
                        // Frees locals and temporaries at once and leaves the registers empty for
                        // the next call that uses the window. Parameters are skipped: they lie in
                        // the caller's window, behind its result register.
                        for (int32_t i = func->NumParams; i < func->NumRegs; ++i) R[i] = TScriptValue();
                        if (Frames.empty()) return;
                        const TFrame frame = Frames.back();
                        Frames.pop_back();
                        budget.LeaveCall();
                        func = frame.Func;
                        code = func->Code.data();
                        pc = frame.Pc;
                        base = frame.Base;
                        R = Stack.data() + base;
                        // R belongs to the caller again at this point, and ResultReg counts from
                        // the caller's base.
                        R[frame.ResultReg] = std::move(result);
                        break;
                    }
                    case TOpCode::CALLN: {
                        const TScriptMethod& m = *program.Natives[static_cast<size_t>(in.B)];
                        // The arguments are passed as a view of the registers after A, not as
                        // copies. The result replaces R[A] after the native has returned.
                        TScriptCall call(engine, std::span<TScriptValue>(R + in.A + 1, static_cast<size_t>(in.C)));
                        m.Native(call);
                        R[in.A] = std::move(call.Result());
                        // A native may have waited or halted the run, so the mark is looked at
                        // right after it, before the next instruction.
                        if (stop.load(std::memory_order_relaxed) != TScriptStop::stNone || !tick(kNativeWeight)) return;
                        break;
                    }
                    // Reads a property or calls a method, as both look alike in a script. A
                    // property with a getter and a matching number of indexes wins. Otherwise a
                    // method of that name is sought, and the property then only serves to give a
                    // better message.
                    case TOpCode::CALLM: {
                        const TScriptValue& target = R[in.A];
                        if (!target.IsObject()) RunError(u"Object required.");
                        TScriptObject* object = target.RawObject();
                        const TString& name = K[in.B].RawString();
                        const size_t count = static_cast<size_t>(in.C);
                        std::span<TScriptValue> args(R + in.A + 1, count);
                        const TScriptProperty* property = object->Class ? object->Class->FindProperty(name) : nullptr;
                        if (property && property->IndexCount == in.C && property->Getter) {
                            TScriptCall call(engine, {}, object->Instance,
                                             std::span<const TScriptValue>(args.data(), count));
                            property->Getter(call);
                            R[in.A] = std::move(call.Result());
                        } else {
                            const TScriptMethod* method = object->Class ? object->Class->FindMethod(name) : nullptr;
                            if (!method) {
                                if (property) RunError(u"Wrong number of indexes for the property: " + property->Name);
                                RunError(u"Unknown member: " + name);
                            }
                            if (in.C > method->MaxArgs) RunError(u"Too many actual parameters: " + method->Name);
                            // With 3 arguments at most and 1 optional, fewer than 2 are refused
                            // here and more than 3 above.
                            if (in.C < method->MaxArgs - method->OptionalArgs)
                                RunError(u"Not enough actual parameters: " + method->Name);
                            TScriptCall call(engine, args, object->Instance);
                            method->Native(call);
                            lastMethod = method;
                            R[in.A] = std::move(call.Result());
                        }
                        if (stop.load(std::memory_order_relaxed) != TScriptStop::stNone || !tick(kNativeWeight)) return;
                        break;
                    }
                    case TOpCode::REFBACK:
                        if (lastMethod) {
                            // Copies argument D back to its variable if the method lists D as by
                            // reference. C = 1 means a slot of the main routine, otherwise a
                            // register of the current one.
                            for (int32_t k : lastMethod->ByReference) {
                                if (k != in.D) continue;
                                if (in.C == 1)
                                    Stack[static_cast<size_t>(in.B)] = R[in.A];
                                else
                                    R[in.B] = R[in.A];
                            }
                        }
                        break;
                    case TOpCode::SETM: {
                        const TScriptValue& target = R[in.A];
                        if (!target.IsObject()) RunError(u"Object required.");
                        TScriptObject* object = target.RawObject();
                        const TString& name = K[in.B].RawString();
                        const TScriptProperty* property = object->Class ? object->Class->FindProperty(name) : nullptr;
                        if (!property) RunError(u"Unknown property: " + name);
                        if (!property->Setter) RunError(u"Property is read-only: " + property->Name);
                        if (property->IndexCount != in.C)
                            RunError(u"Wrong number of indexes for the property: " + property->Name);
                        // Registers from A hold the object, then the C indexes, then the new
                        // value. With A = 4 and C = 2 the indexes are in 5 and 6 and the value in
                        // 7.
                        TScriptCall call(engine, std::span<TScriptValue>(R + in.A + in.C + 1, 1), object->Instance,
                                         std::span<const TScriptValue>(R + in.A + 1, static_cast<size_t>(in.C)));
                        property->Setter(call);
                        if (stop.load(std::memory_order_relaxed) != TScriptStop::stNone || !tick(kNativeWeight)) return;
                        break;
                    }
                    case TOpCode::INDEX: {
                        const TScriptValue& c = R[in.B];
                        const int64_t i = RK(in.C).ToInt64();
                        if (c.IsArray()) {
                            // Turns the script's index into an offset: with a low bound of 1,
                            // index 1 is offset 0. The signed test also catches indexes below the
                            // low bound.
                            const int64_t at = i - c.ArrayLow();
                            if (at < 0 || at >= static_cast<int64_t>(c.RawArray().size()))
                                RunError(u"Index out of range: " + IntToStr(i));
                            // Copied out first, because the target register may hold the array
                            // itself, and assigning to it would release the element while it is
                            // read.
                            TScriptValue item = c.RawArray()[static_cast<size_t>(at)];
                            R[in.A] = std::move(item);
                        } else if (c.IsString()) {
                            const TString& s = c.RawString();
                            // Strings count from 1, so the last valid index equals the length and
                            // 0 is an error.
                            if (i < 1 || i > static_cast<int64_t>(s.size()))
                                RunError(u"Index out of range: " + IntToStr(i));
                            R[in.A] = TScriptValue(TString(1, s[static_cast<size_t>(i - 1)]));
                        } else {
                            RunError(u"Variable is not an array.");
                        }
                        break;
                    }
                    case TOpCode::SETINDEX: {
                        // D = 1 picks a slot of the main routine, otherwise a local register. The
                        // variable is changed in place, not through a copy.
                        TScriptValue& home = in.D == 1 ? Stack[static_cast<size_t>(in.A)] : R[in.A];
                        const int64_t i = RK(in.B).ToInt64();
                        const TScriptValue& x = RK(in.C);
                        if (home.IsArray()) {
                            const int64_t at = i - home.ArrayLow();
                            if (at < 0 || at >= static_cast<int64_t>(home.RawArray().size()))
                                RunError(u"Index out of range: " + IntToStr(i));
                            TScriptValue copy = x;  // x may be an element of the array itself
                            home.MutableArray()[static_cast<size_t>(at)] = std::move(copy);
                        } else if (home.IsString()) {
                            const TString& s = home.RawString();
                            if (i < 1 || i > static_cast<int64_t>(s.size()))
                                RunError(u"Index out of range: " + IntToStr(i));
                            // Assigning into a string replaces exactly one character, so an empty
                            // or longer text is refused. The changed text is built apart and then
                            // stored as a new value.
                            const TString part = x.ToString();
                            if (part.size() != 1) RunError(u"One character expected.");
                            TString changed = s;
                            changed[static_cast<size_t>(i - 1)] = part[0];
                            home = TScriptValue(std::move(changed));
                        } else {
                            RunError(u"Variable is not an array.");
                        }
                        break;
                    }
                    case TOpCode::MKARRAY: {
                        const int64_t low = R[in.B].ToInt64(), high = R[in.C].ToInt64();
                        // Allows a high bound one below the low one, which makes an empty array: 5
                        // to 4 has no elements, 1 to 10 has ten.
                        if (high < low - 1 || low < std::numeric_limits<int32_t>::min() ||
                            high > std::numeric_limits<int32_t>::max())
                            RunError(u"Invalid array bounds.");
                        TScriptValue a = TScriptValue::Array({}, static_cast<int32_t>(low));
                        a.SetArrayLength(static_cast<size_t>(high - low + 1));
                        // D names the constant each element starts with. If it is negative the
                        // elements stay as SetArrayLength made them.
                        if (in.D >= 0)
                            for (TScriptValue& item : a.MutableArray()) item = K[in.D];
                        R[in.A] = std::move(a);
                        break;
                    }
                    case TOpCode::REDIM: {
                        // Bit 2 of D picks a slot of the main routine, otherwise a local register.
                        TScriptValue& home = (in.D & 2) ? Stack[static_cast<size_t>(in.A)] : R[in.A];
                        int64_t length = R[in.B].ToInt64();
                        // C = 1 means the operand is a length, otherwise it is the highest index
                        // of an array that starts at 0: 9 gives ten elements.
                        if (in.C != 1) ++length;
                        if (length < 0) RunError(u"Invalid array length.");
                        // A variable that holds no array yet becomes an empty one and then gets
                        // its length, so its earlier value is lost.
                        if (!home.IsArray()) home = TScriptValue::Array({});
                        home.SetArrayLength(static_cast<size_t>(length));
                        break;
                    }
                    case TOpCode::ARRAYOP: {
                        const TScriptValue& a = R[in.B];
                        int64_t r;
                        if (a.IsArray()) {
                            const int64_t n = static_cast<int64_t>(a.RawArray().size());
                            // D selects the length (0), the low bound (1) or the high bound. A low
                            // bound of 3 and four elements give 4, 3 and 6. An empty array has a
                            // high bound one below the low.
                            r = in.D == 0 ? n : in.D == 1 ? a.ArrayLow() : a.ArrayLow() + n - 1;
                        } else {
                            const int64_t n = a.IsString() ? static_cast<int64_t>(a.RawString().size())
                                                           : static_cast<int64_t>(a.ToString().size());
                            // Other values are measured by their text, whose bounds are 1 and its
                            // length.
                            r = in.D == 0 ? n : in.D == 1 ? 1 : n;
                        }
                        R[in.A] = WholeValue(r);
                        break;
                    }
                    case TOpCode::MKLIST: {
                        TScriptValueArray items(R + in.B, R + in.B + in.C);
                        R[in.A] = TScriptValue::Array(std::move(items));
                        break;
                    }
                    case TOpCode::RAISE: {
                        // The place is taken now and marked as known, so it stays that of the
                        // raise when the error is raised again later.
                        place();
                        throw TScriptFault{R[in.A].ToStringOrEmpty(), where.Row, where.Column, true};
                    }
                    case TOpCode::RERAISE: {
                        const TScriptValue& kept = R[in.A];
                        // Recognizes the three-part value the catch below stores in the error
                        // register: message, row and column. Anything else there is not raised,
                        // and the script goes on.
                        if (kept.IsArray() && kept.RawArray().size() == 3) {
                            const auto& e = kept.RawArray();
                            throw TScriptFault{e[0].RawString(), e[1].RawInteger(), e[2].RawInteger(), true};
                        }
                        break;
                    }
                    case TOpCode::TRY:
                        // Remembers where to resume (A) and which register receives the error (B),
                        // with the depth and window of this routine.
                        Handlers.push_back({Frames.size(), func, base, in.A, in.B});
                        break;
                    case TOpCode::POPTRY:
                        // Leaves A open blocks at once, innermost first. At least that many must
                        // be open, or the subtraction wraps.
                        Handlers.resize(Handlers.size() - static_cast<size_t>(in.A));
                        break;
                    case TOpCode::INSET: {
                        // True when B lies between C and D, both included. A Null value compares
                        // with neither bound unless that bound is Null too.
                        const bool r = CompareBy(TOp::opGe, R[in.B], R[in.C]) && CompareBy(TOp::opLe, R[in.B], R[in.D]);
                        R[in.A].SetBoolean(r);
                        break;
                    }
                }
            }
        } catch (const TScriptLimit&) {
            // Notes the place for Execute and passes the limit on without looking at the handlers.
            place();
            throw;
        } catch (...) {
            // An error the script may catch: a raise, a failed conversion, a native's failure.
            TScriptFault fault;
            // Throws the current exception again to sort it by type. Each kind becomes a fault, so
            // the handling below needs just one form.
            try {
                throw;
            } catch (const TScriptFault& f) {
                fault = f;
            } catch (const EScriptError& e) {
                fault.Message = e.Message();
            } catch (const std::exception& e) {
                fault.Message = Str(e.what());
            } catch (...) {
                fault.Message = u"Unknown error.";
            }
            // Must happen before the unwinding, while func and pc still point at the instruction
            // that failed.
            if (!fault.Placed) {
                place();
                fault.Row = where.Row;
                fault.Column = where.Column;
            }
            // No open try block is left, so the error ends the run and Execute reports it.
            if (Handlers.empty()) throw fault;
            const THandler h = Handlers.back();
            // Removed before the handler runs, so an error inside it goes to the next outer block
            // and not back to itself.
            Handlers.pop_back();
            while (Frames.size() > h.Depth) {
                // Unwinding a frame: its registers are freed now, not when the stack is reused.
                for (int32_t i = 0; i < func->NumRegs; ++i) R[i] = TScriptValue();
                const TFrame frame = Frames.back();
                Frames.pop_back();
                // Matches the EnterCall of this frame, as RET would have done. Without it, each
                // caught error would use up call depth.
                budget.LeaveCall();
                func = frame.Func;
                base = frame.Base;
                R = Stack.data() + base;
            }
            // Sets the window even when no frame was unwound. code follows func here because the
            // loop above does not update it.
            func = h.Func;
            base = h.Base;
            R = Stack.data() + base;
            code = func->Code.data();
            pc = h.Target;
            // Written after R points at the handler's own window, as ErrorReg counts from its
            // base. RERAISE expects this layout of three.
            R[h.ErrorReg] =
                TScriptValue::Array({TScriptValue(fault.Message), TScriptValue(fault.Row), TScriptValue(fault.Column)});
        }
    }
#undef RK
}

}  // namespace molvex

#include "script/ScriptValue.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/UtilDate.h"
#include "foundation/UtilEnumText.h"
#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"

namespace molvex {

namespace {

// The payloads made on this thread while a run executes are charged to its budget.
thread_local const std::shared_ptr<TScriptBudget>* tChargedBudget = nullptr;

// Part of each charge and of PayloadBytes, so even an empty array costs something. SetArrayLength
// must use the same figure as ChargeItems, or its advance charge would not match the final one.
constexpr size_t kPayloadOverhead = 48;

// Being noreturn, it can end a switch branch in a function that must return a value. Null to a
// number reads "Could not convert variant of type (Null) into type (Double)".
[[noreturn]] void ThrowConvert(TScriptValueKind from, const char* to) {
    throw EScriptError(u"Could not convert variant of type (" + ScriptValueKindName(from) + u") into type (" + Str(to) +
                       u")");
}

[[noreturn]] void ThrowOverflow(TScriptValueKind from, const char* to) {
    throw EScriptError(u"Overflow while converting variant of type (" + ScriptValueKindName(from) + u") into type (" +
                       Str(to) + u")");
}

// The general format with 15 significant digits and "." as the platform's FloatToStr writes it:
// fixed while the point lies within the digits and the value is not below 1E-4, else "1.5E20".
TString ScriptFloatText(double value) { return FloatToStr(value, TFloatText::ftPeople); }

// A whole number in decimal (blanks around, a sign) or hexadecimal after "$" or "0x".
bool TryWholeNumber(TStringView text, int64_t& value) {
    const TStringView t = StrTrimView(text);
    size_t i = 0;
    bool negative = false;
    // The sign comes before the base prefix, so "-$10" gives -16.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16, ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    // Refuses a blank text, a lone sign and a prefix without digits, such as "$".
    if (i >= t.size()) return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            // Setting bit 0x20 turns an upper-case letter into lower case: "F" becomes "f", which
            // gives 5 + 10 = 15.
            d = (c | 0x20) - 'a' + 10;
        } else {
            return false;
        }
        // Tested before multiplying, since an unsigned wrap would go unnoticed. In base 10, v =
        // 1844674407370955161 may still take the digit 5, which gives the largest uint64_t, but
        // not 6.
        if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // The negative side reaches one further, to -9223372036854775808. Hexadecimal may fill all 64
    // bits, so "$FFFFFFFFFFFFFFFF" gives -1.
    if (base == 10 && v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0)) return false;
    // Negated while unsigned, because the magnitude 2^63 has no positive int64_t to negate.
    value = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

bool TryTextNumber(TStringView text, double& value) { return StrTryNumber(StrTrimView(text), value); }

}  // namespace

// The base class gets UTF-8 for what(), while FMessage keeps the UTF-16 text unchanged.
EScriptError::EScriptError(const TString& message) : std::runtime_error(StrToUtf8(message)), FMessage(message) {}

// Keeps the outer scope's budget so that scopes can nest, which needs them to end in reverse
// order. Only the address of the shared pointer is stored, so that pointer must outlive the scope.
TScriptMemoryScope::TScriptMemoryScope(const std::shared_ptr<TScriptBudget>* budget) : FPrevious(tChargedBudget) {
    tChargedBudget = budget;
}

TScriptMemoryScope::~TScriptMemoryScope() { tChargedBudget = FPrevious; }

// The body behind a string (String) or an array (Items and Low). It starts with one reference,
// which belongs to the value that creates it. Budget is a shared pointer, so the budget stays
// alive until the last payload charged to it is gone.
struct TScriptValue::TPayload {
    int32_t Refs = 1;
    int32_t Low = 0;
    size_t Charged = 0;
    std::shared_ptr<TScriptBudget> Budget;
    TString String;
    TScriptValueArray Items;

    // Charges the bytes to the budget of the run executing on this thread; a payload made outside
    // any run is not counted.
    void Charge(size_t bytes) {
        // The budget is chosen once, at the first charge that finds one; later charges go to it
        // even under another scope.
        if (!Budget) {
            if (!tChargedBudget || !*tChargedBudget) return;
            Budget = *tChargedBudget;
        }
        // Only the difference moves: going from 148 to 248 bytes charges 100. A refused charge
        // throws before Charged changes, so the destructor still releases the old figure.
        if (bytes > Charged) {
            if (!Budget->Charge(bytes - Charged)) throw TScriptLimit{TScriptStop::stMemory};
        } else {
            Budget->Release(Charged - bytes);
        }
        Charged = bytes;
    }
    // Counts the capacity, not the length, because reserved room takes memory too.
    void ChargeString() { Charge(kPayloadOverhead + String.capacity() * sizeof(char16_t)); }
    void ChargeItems() { Charge(kPayloadOverhead + Items.capacity() * sizeof(TScriptValue)); }
    ~TPayload() {
        if (Budget && Charged) Budget->Release(Charged);
    }
};

TScriptValue::TScriptValue(TString value) : FKind(TScriptValueKind::svString) {
    auto* payload = new TPayload;
    payload->String = std::move(value);
    try {
        payload->ChargeString();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the payload must be
        // deleted here.
        delete payload;
        throw;
    }
    FData.Shared = payload;
}

TScriptValue TScriptValue::Null() {
    TScriptValue v;
    v.FKind = TScriptValueKind::svNull;
    return v;
}

TScriptValue TScriptValue::DateTime(double value) {
    TScriptValue v(value);
    // Only the label changes; both kinds keep their number in FData.Double.
    v.FKind = TScriptValueKind::svDateTime;
    return v;
}

TScriptValue TScriptValue::Array(TScriptValueArray items) { return Array(std::move(items), 0); }

// The items stay zero-based in the vector and low is only recorded beside them: array[3..5] has
// Low 3 and its elements at 0 to 2. The payload's first reference passes to the returned value.
TScriptValue TScriptValue::Array(TScriptValueArray items, int32_t low) {
    auto* payload = new TPayload;
    payload->Items = std::move(items);
    payload->Low = low;
    try {
        payload->ChargeItems();
    } catch (...) {
        delete payload;
        throw;
    }
    TScriptValue v;
    v.FKind = TScriptValueKind::svArray;
    v.FData.Shared = payload;
    return v;
}

// Stores the pointer without owning it; copies share it and Release leaves it alone, so the object
// must outlive them.
TScriptValue TScriptValue::Object(TScriptObject* object) {
    TScriptValue v;
    v.FKind = TScriptValueKind::svObject;
    v.FData.Object = object;
    return v;
}

bool TScriptValue::IsNumeric() const {
    switch (FKind) {
        case TScriptValueKind::svBoolean:
        case TScriptValueKind::svInteger:
        case TScriptValueKind::svInt64:
        case TScriptValueKind::svDouble:
        case TScriptValueKind::svDateTime:
            return true;
        default:
            return false;
    }
}

// Does not check the kind: on a number the union's bits would be taken for a pointer. The
// reference lasts no longer than the payload.
const TString& TScriptValue::RawString() const { return FData.Shared->String; }

const TScriptValueArray& TScriptValue::RawArray() const { return FData.Shared->Items; }

TScriptValueArray& TScriptValue::MutableArray() {
    // The copy is charged as a new payload and may throw for memory, which leaves this value as it
    // was. Elements are copied as values, so nested arrays remain shared until they are changed
    // themselves.
    if (FData.Shared->Refs > 1) *this = Array(FData.Shared->Items, FData.Shared->Low);
    return FData.Shared->Items;
}

int32_t TScriptValue::ArrayLow() const { return FData.Shared->Low; }

void TScriptValue::SetArrayLength(size_t length) {
    // Must come before FData.Shared is read below, since unsharing replaces the payload.
    TScriptValueArray& items = MutableArray();
    if (length > items.size()) {
        // Charged before the elements exist, so an array too large for the limit is never made.
        TPayload& p = *FData.Shared;
        const size_t bytes = kPayloadOverhead + length * sizeof(TScriptValue);
        p.Charge(bytes);
        items.reserve(length);
    }
    items.resize(length);
    // Gives room back only when much is unused: at length 100 a capacity of 1000 exceeds 216 and
    // shrinks, while 200 stays.
    if (items.capacity() > length * 2 + 16) items.shrink_to_fit();
    // Charges again from the real capacity, which may differ from the length charged above.
    FData.Shared->ChargeItems();
}

TString TScriptValue::ToString() const {
    switch (FKind) {
        case TScriptValueKind::svEmpty:
            return {};
        case TScriptValueKind::svBoolean:
            return FData.Boolean ? u"True" : u"False";
        case TScriptValueKind::svInteger:
            return IntToStr(FData.Integer);
        case TScriptValueKind::svInt64:
            return IntToStr(FData.Int64);
        case TScriptValueKind::svDouble:
            return ScriptFloatText(FData.Double);
        case TScriptValueKind::svDateTime:
            return DateTimeToText(FData.Double);
        case TScriptValueKind::svString:
            return FData.Shared->String;
        // Null, arrays and objects have no text and throw; ToStringOrEmpty answers for them before
        // it calls here.
        default:
            ThrowConvert(FKind, "String");
    }
}

double TScriptValue::ToDouble() const {
    switch (FKind) {
        case TScriptValueKind::svEmpty:
            return 0;
        case TScriptValueKind::svBoolean:
            return FData.Boolean ? -1 : 0;
        case TScriptValueKind::svInteger:
            return FData.Integer;
        case TScriptValueKind::svInt64:
            return static_cast<double>(FData.Int64);
        case TScriptValueKind::svDouble:
        case TScriptValueKind::svDateTime:
            return FData.Double;
        case TScriptValueKind::svString: {
            double v = 0;
            if (TryTextNumber(FData.Shared->String, v)) return v;
            int64_t whole = 0;
            // A second try for texts the first reader refuses, with the "$" and "0x" forms among
            // those it accepts.
            if (TryWholeNumber(FData.Shared->String, whole)) return static_cast<double>(whole);
            ThrowConvert(FKind, "Double");
        }
        default:
            ThrowConvert(FKind, "Double");
    }
}

int64_t TScriptValue::ToInt64() const {
    switch (FKind) {
        case TScriptValueKind::svEmpty:
            return 0;
        case TScriptValueKind::svBoolean:
            return FData.Boolean ? -1 : 0;
        case TScriptValueKind::svInteger:
            return FData.Integer;
        case TScriptValueKind::svInt64:
            return FData.Int64;
        case TScriptValueKind::svDouble:
        case TScriptValueKind::svDateTime:
        case TScriptValueKind::svString: {
            double d;
            if (FKind == TScriptValueKind::svString) {
                int64_t whole = 0;
                // Read whole first to keep every digit: "9007199254740993" would lose its last
                // unit as a double.
                if (TryWholeNumber(FData.Shared->String, whole)) return whole;
                if (!TryTextNumber(FData.Shared->String, d)) ThrowConvert(FKind, "Int64");
            } else {
                d = FData.Double;
            }
            // Half to even, as the run time rounds.
            const double r = std::nearbyint(d);
            // 2^63 is itself a double but no int64_t, hence the strict upper bound. The negated
            // test also catches NaN, for which both comparisons are false.
            if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) ThrowOverflow(FKind, "Int64");
            return static_cast<int64_t>(r);
        }
        default:
            ThrowConvert(FKind, "Int64");
    }
}

int32_t TScriptValue::ToInteger() const {
    if (FKind == TScriptValueKind::svInteger) return FData.Integer;
    // Errors raised inside name Int64 as the target: the double 1E20 overflows there, while 3E9
    // passes and is refused below as Integer.
    const int64_t v = ToInt64();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        ThrowOverflow(FKind, "Integer");
    return static_cast<int32_t>(v);
}

bool TScriptValue::ToBoolean() const {
    switch (FKind) {
        case TScriptValueKind::svEmpty:
            return false;
        case TScriptValueKind::svBoolean:
            return FData.Boolean;
        case TScriptValueKind::svInteger:
            return FData.Integer != 0;
        case TScriptValueKind::svInt64:
            return FData.Int64 != 0;
        case TScriptValueKind::svDouble:
        case TScriptValueKind::svDateTime:
            return FData.Double != 0;
        case TScriptValueKind::svString: {
            const TStringView t = StrTrimView(FData.Shared->String);
            if (StrSameNoTrim(t, u"True")) return true;
            if (StrSameNoTrim(t, u"False")) return false;
            double d = 0;
            if (TryTextNumber(t, d)) return d != 0;
            ThrowConvert(FKind, "Boolean");
        }
        default:
            ThrowConvert(FKind, "Boolean");
    }
}

double TScriptValue::ToDateTime() const {
    if (FKind == TScriptValueKind::svString) {
        double d = 0;
        if (TryTextToDateTime(FData.Shared->String, d)) return d;
        if (TryTextNumber(FData.Shared->String, d)) return d;
        ThrowConvert(FKind, "Date");
    }
    return ToDouble();
}

double TScriptValue::ToDoubleOrZero() const {
    if (FKind == TScriptValueKind::svNull || FKind == TScriptValueKind::svArray || FKind == TScriptValueKind::svObject)
        return 0;
    try {
        return ToDouble();
    } catch (const EScriptError&) {
        return 0;
    }
}

TString TScriptValue::ToStringOrEmpty() const {
    if (FKind == TScriptValueKind::svNull || FKind == TScriptValueKind::svArray || FKind == TScriptValueKind::svObject)
        return {};
    return ToString();
}

// Counts a shared payload in full for each value that holds it, and leaves out what an array's
// elements hold in payloads of their own.
size_t TScriptValue::PayloadBytes() const {
    if (FKind == TScriptValueKind::svString) return kPayloadOverhead + FData.Shared->String.capacity() * 2;
    if (FKind == TScriptValueKind::svArray)
        return kPayloadOverhead + FData.Shared->Items.capacity() * sizeof(TScriptValue);
    return 0;
}

// Leaves FKind and FData as they were, so the caller must overwrite both or be the destructor; a
// second call would drop a reference it does not own. Deleting an array's payload releases its
// elements in turn.
void TScriptValue::Release() {
    if ((FKind == TScriptValueKind::svString || FKind == TScriptValueKind::svArray) && --FData.Shared->Refs == 0)
        delete FData.Shared;
}

TScriptValue::~TScriptValue() { Release(); }

// Adds a reference instead of copying the payload, so nothing new is charged.
TScriptValue::TScriptValue(const TScriptValue& other) : FKind(other.FKind), FData(other.FData) {
    if (FKind == TScriptValueKind::svString || FKind == TScriptValueKind::svArray) ++FData.Shared->Refs;
}

TScriptValue::TScriptValue(TScriptValue&& other) noexcept : FKind(other.FKind), FData(other.FData) {
    // The reference has moved here uncounted; as Empty, the source no longer releases it.
    other.FKind = TScriptValueKind::svEmpty;
}

TScriptValue& TScriptValue::operator=(const TScriptValue& other) {
    if (this == &other) return *this;
    if (other.FKind == TScriptValueKind::svString || other.FKind == TScriptValueKind::svArray)
        ++other.FData.Shared->Refs;
    Release();
    FKind = other.FKind;
    FData = other.FData;
    return *this;
}

TScriptValue& TScriptValue::operator=(TScriptValue&& other) noexcept {
    // Without this test, moving a value onto itself would release its payload and leave it Empty.
    if (this == &other) return *this;
    Release();
    FKind = other.FKind;
    FData = other.FData;
    other.FKind = TScriptValueKind::svEmpty;
    return *this;
}

// These words go into the conversion errors; svDateTime reads "Date", the name ToDateTime uses as
// well.
TString ScriptValueKindName(TScriptValueKind kind) {
    using K = TScriptValueKind;
    static const TEnumTextRow<K> texts[] = {
        {K::svEmpty, u"Empty"}, {K::svNull, u"Null"},     {K::svBoolean, u"Boolean"}, {K::svInteger, u"Integer"},
        {K::svInt64, u"Int64"}, {K::svDouble, u"Double"}, {K::svDateTime, u"Date"},   {K::svString, u"String"},
        {K::svArray, u"Array"}, {K::svObject, u"Object"}};
    return EnumText(kind, texts, u"Unknown");
}

TString ScriptFloatToStr(double value) { return ScriptFloatText(value); }

}  // namespace molvex

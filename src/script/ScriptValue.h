#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TScriptClass;
class TScriptValue;

// The kinds of value a script holds. Date-times are doubles (days since 1899-12-30, the fraction
// the time of day) that convert to text as dates; strings are UTF-16, positions count code units
// from 1.
enum class TScriptValueKind : uint8_t {
    svEmpty,     // a variable never assigned
    svNull,      // "no value", as an input or output that is not there
    svBoolean,
    svInteger,   // 32-bit
    svInt64,
    svDouble,
    svDateTime,
    svString,
    svArray,
    svObject     // one of the objects a run provides (Command1, Strings1, ...)
};

// An error a script can see and catch (try/except, On Error): a failed conversion, a library
// function's own failure, RaiseError. The message is what the client reads in the error block.
class EScriptError : public std::runtime_error {
public:
    explicit EScriptError(const TString& message);
    const TString& Message() const { return FMessage; }

private:
    TString FMessage;
};

// An object a script reaches by a global name: its class (methods and properties) and the
// instance the class's natives act on. Owned by the run that provides it.
struct TScriptObject {
    const TScriptClass* Class = nullptr;
    void* Instance = nullptr;
};

using TScriptValueArray = std::vector<TScriptValue>;

// One script value: 16 bytes plus a shared payload for strings and arrays. Copies share the
// payload; a change to an array element copies a shared array first, so arrays behave as values.
class TScriptValue {
public:
    TScriptValue() = default;
    TScriptValue(bool value) : FKind(TScriptValueKind::svBoolean) { FData.Boolean = value; }
    TScriptValue(int32_t value) : FKind(TScriptValueKind::svInteger) { FData.Integer = value; }
    TScriptValue(int64_t value) : FKind(TScriptValueKind::svInt64) { FData.Int64 = value; }
    TScriptValue(double value) : FKind(TScriptValueKind::svDouble) { FData.Double = value; }
    TScriptValue(TString value);
    TScriptValue(const char16_t* value) : TScriptValue(TString(value)) {}
    static TScriptValue Null();
    static TScriptValue DateTime(double value);
    static TScriptValue Array(TScriptValueArray items);
    // An array whose first element has the index low (a static array[low..high] of Pascal).
    static TScriptValue Array(TScriptValueArray items, int32_t low);
    static TScriptValue Object(TScriptObject* object);

    TScriptValueKind Kind() const { return FKind; }
    bool IsEmpty() const { return FKind == TScriptValueKind::svEmpty; }
    bool IsNull() const { return FKind == TScriptValueKind::svNull; }
    bool IsString() const { return FKind == TScriptValueKind::svString; }
    bool IsArray() const { return FKind == TScriptValueKind::svArray; }
    bool IsObject() const { return FKind == TScriptValueKind::svObject; }
    // Boolean, Integer, Int64, Double or DateTime.
    bool IsNumeric() const;

    // The stored payload as it is; only for a value of that kind.
    bool RawBoolean() const { return FData.Boolean; }
    int32_t RawInteger() const { return FData.Integer; }
    int64_t RawInt64() const { return FData.Int64; }
    double RawDouble() const { return FData.Double; }  // svDouble and svDateTime
    const TString& RawString() const;
    const TScriptValueArray& RawArray() const;
    TScriptValueArray& MutableArray();  // unshares first
    // The index of the first element (0 unless declared otherwise).
    int32_t ArrayLow() const;
    // Grows or shrinks an array (unshared first), new elements Empty, charging the run's memory.
    void SetArrayLength(size_t length);
    TScriptObject* RawObject() const { return FData.Object; }

    // In-place stores for the virtual machine's number paths: no temporary, no payload.
    void SetInteger(int32_t value) {
        if (HasPayload()) Release();
        FKind = TScriptValueKind::svInteger;
        FData.Int64 = 0;
        FData.Integer = value;
    }
    void SetInt64(int64_t value) {
        if (HasPayload()) Release();
        FKind = TScriptValueKind::svInt64;
        FData.Int64 = value;
    }
    void SetDouble(double value) {
        if (HasPayload()) Release();
        FKind = TScriptValueKind::svDouble;
        FData.Double = value;
    }
    void SetBoolean(bool value) {
        if (HasPayload()) Release();
        FKind = TScriptValueKind::svBoolean;
        FData.Int64 = 0;
        FData.Boolean = value;
    }
    bool HasPayload() const { return FKind == TScriptValueKind::svString || FKind == TScriptValueKind::svArray; }

    // Conversions as the run time makes them; each throws EScriptError when the value does not
    // convert (Null to a number or a string among them, a text that is no number).
    //   ToString: Boolean "True"/"False", numbers as FloatToStr (15 significant digits, "."),
    //             date-times as DateTimeToStr ("YYYY-MM-DD", then " HH:NN:SS" unless midnight),
    //             Empty "".
    //   ToDouble: numbers as they are, Boolean true -1 and false 0, texts read with "." (blanks
    //             around allowed), Empty 0.
    //   ToInteger / ToInt64: doubles rounded half to even; texts read as whole numbers first, then
    //             as doubles; out of range throws.
    //   ToBoolean: numbers non-zero, texts "True"/"False" ignoring case or a number, Empty false.
    //   ToDateTime: as ToDouble; a text is read as a date-time "YYYY-MM-DD[ HH:NN:SS]" first.
    TString ToString() const;
    double ToDouble() const;
    int32_t ToInteger() const;
    int64_t ToInt64() const;
    bool ToBoolean() const;
    double ToDateTime() const;
    // The forgiving conversions of the output table and VarToStr: Null, Empty and anything that
    // does not convert give 0 or "".
    double ToDoubleOrZero() const;
    TString ToStringOrEmpty() const;

    // An estimate of the bytes the value holds beyond its 16, for the run's memory limit.
    size_t PayloadBytes() const;

    ~TScriptValue();
    TScriptValue(const TScriptValue& other);
    TScriptValue(TScriptValue&& other) noexcept;
    TScriptValue& operator=(const TScriptValue& other);
    TScriptValue& operator=(TScriptValue&& other) noexcept;

private:
    struct TPayload;
    void Release();

    TScriptValueKind FKind = TScriptValueKind::svEmpty;
    union {
        bool Boolean;
        int32_t Integer;
        int64_t Int64;
        double Double;
        TPayload* Shared;  // svString, svArray: reference-counted, single-threaded
        TScriptObject* Object;
    } FData{};
};

// The text of a kind as the run time names it in conversion errors: "Null", "String", "Double", ...
TString ScriptValueKindName(TScriptValueKind kind);
// A number as ToString writes it: general format, 15 significant digits, "." ("1.5E20", "0.0001").
TString ScriptFloatToStr(double value);

}  // namespace molvex

/*
 * Computes the operators and built-in functions of the expression language over operands that are
 * already evaluated, writing each result into a value the caller supplies. ApplyExpressionOperator
 * checks the operand count, then reads the operands as numbers, Booleans or text as the operator
 * demands, and returns false with a message when they do not fit. The two Register functions fill
 * a scope with callables that follow the same result-or-message rule. Operators are strict about
 * kinds, while the functions turn unusable arguments into 0 or empty text and fail only on a wrong
 * argument count. Nothing is remembered between calls.
 */
#include "model/formulas/UtilExpression.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "foundation/UtilString.h"
#include "model/formulas/ExpressionScope.h"

namespace molvex {

namespace {

using K = TExpressionKind;
using V = TExpressionValue;
using TArgs = std::span<const TExpressionValue>;

// Nil belongs to both the number and the ordinal kinds, so a missing value takes part in
// arithmetic as 0 and in comparisons as 0 or False.
bool IsNumberKind(K k) { return k == K::Integer || k == K::Float || k == K::Nil; }
bool IsOrdinalKind(K k) { return k == K::Integer || k == K::Boolean || k == K::Nil; }

// Kinds without a number give 0, so callers that must refuse text or Booleans test the kind first.
// Integers beyond 2^53 may be rounded here.
double AsDouble(const V& v) {
    return v.Kind == K::Integer ? static_cast<double>(v.Integer) : (v.Kind == K::Float ? v.Float : 0.0);
}

// A text that parses completely as a decimal number with "." as separator; no blanks, no
// thousands separators, no "INF" or "NAN".
bool TextNumber(TStringView text, double& value) {
    size_t i = 0, n = text.size();
    // The grammar is checked by hand while a narrow copy is built, because strtod needs a
    // zero-terminated char string and would also take leading blanks, hexadecimal and "inf".
    std::string ascii;
    ascii.reserve(n);
    if (i < n && (text[i] == '+' || text[i] == '-')) ascii.push_back(static_cast<char>(text[i++]));
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "", "+" and "."
    // are not.
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ascii.push_back(static_cast<char>(text[i++])), ++digits;
    if (i < n && text[i] == '.') {
        ascii.push_back('.'), ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ascii.push_back(static_cast<char>(text[i++])), ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ascii.push_back('e'), ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ascii.push_back(static_cast<char>(text[i++]));
        size_t exp = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ascii.push_back(static_cast<char>(text[i++])), ++exp;
        // An exponent without digits is refused here; strtod would read "1e" as 1 and ignore the
        // rest.
        if (exp == 0) return false;
    }
    // Anything left over refuses the whole text, so "12 kg" is no number. value has not been
    // written on any failing path.
    if (i != n) return false;
    value = std::strtod(ascii.c_str(), nullptr);
    return true;
}

// The numeric reading of the arithmetic operators.
bool NumericReading(const V& v, double& value) {
    // Booleans are refused, and so is empty text, since it has no digits. value is set only when
    // the result is true.
    if (IsNumberKind(v.Kind)) {
        value = AsDouble(v);
        return true;
    }
    return v.Kind == K::Text && TextNumber(v.Text, value);
}

// Returns false so that callers can write the message and leave in one statement. A nil operand
// appears as "" in the message.
bool Fail(TString& error, const char* verb, const V& a, const V& b) {
    error = u"Don't know how to " + Str(verb) + u" \"" + ExpressionValueText(a) + u"\" and \"" +
            ExpressionValueText(b) + u"\"";
    return false;
}

// The text an operand gives to a text addition: nil counts as "0".
void AppendAddText(TString& out, const V& v) {
    if (v.Kind == K::Text)
        out.append(v.Text);
    else if (v.Kind == K::Nil)
        out.append(u"0");
    else
        out.append(ExpressionValueText(v));
}

bool Add(const V& a, const V& b, V& r, TString& error) {
    double x, y;
    // Numbers are tried before text: "2" + "3" gives 5, and "2" + "kg" gives "2kg". The numeric
    // result is a Float even for two Integers, and 5 + "" becomes text because "" has no numeric
    // reading.
    if (NumericReading(a, x) && NumericReading(b, y)) {
        r.SetFloat(x + y);
        return true;
    }
    // Must stand before the text branch, which would otherwise join "True" or "False" to the other
    // operand.
    if (a.Kind == K::Boolean || b.Kind == K::Boolean) return Fail(error, "add", a, b);
    // r is never one of the operands, so its text buffer can be filled in place.
    r.Kind = K::Text;
    r.Text.clear();
    AppendAddText(r.Text, a);
    AppendAddText(r.Text, b);
    return true;
}

// Reduces both operands to c, which is -1, 0 or 1, and then lets the operator judge c. The order
// of the branches decides which reading a mixed pair gets.
bool Compare(TExpressionOperator op, const V& a, const V& b, V& r, TString& error) {
    int c = 0;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    auto ordinal = [](const V& v) -> int64_t {
        return v.Kind == K::Integer ? v.Integer : (v.Kind == K::Boolean ? (v.Boolean ? 1 : 0) : 0);
    };
    // Nil counts on both sides of this split and so adapts to its partner: it is 0 against 5 and
    // the empty text against "a". Two nils meet in the integer branch and are equal.
    const bool aInt = a.Kind == K::Integer || a.Kind == K::Nil, bInt = b.Kind == K::Integer || b.Kind == K::Nil;
    const bool aText = a.Kind == K::Text || a.Kind == K::Nil, bText = b.Kind == K::Text || b.Kind == K::Nil;
    // Integers are compared as int64_t rather than through double, which would make
    // 9007199254740993 equal to 9007199254740992.
    if (aInt && bInt) {
        c = sign(ordinal(a), ordinal(b));
    } else if (IsNumberKind(a.Kind) && IsNumberKind(b.Kind)) {
        double x = AsDouble(a), y = AsDouble(b);
        // NaN is neither less nor greater, so it only ever differs.
        if (std::isnan(x) || std::isnan(y)) {
            r.SetBoolean(op == TExpressionOperator::NotEqual);
            return true;
        }
        c = sign(x, y);
    } else if (aText && bText) {
        TStringView x = a.Kind == K::Text ? TStringView(a.Text) : TStringView();
        TStringView y = b.Kind == K::Text ? TStringView(b.Text) : TStringView();
        // Compares code units, so case matters and digits are not read as numbers: "B" is less
        // than "a", and "10" is less than "9".
        int cmp = x.compare(y);
        c = cmp < 0 ? -1 : (cmp > 0 ? 1 : 0);
    } else if (IsOrdinalKind(a.Kind) && IsOrdinalKind(b.Kind)) {
        // Reached when a Boolean is involved: True compares as 1, False and nil as 0. A Boolean
        // against a Float fails, because Float is not ordinal.
        c = sign(ordinal(a), ordinal(b));
    } else {
        // Text is not converted here as it is in arithmetic, so comparing 5 with "5" ends in this
        // message.
        return Fail(error, "compare", a, b);
    }
    bool result = false;
    switch (op) {
        case TExpressionOperator::EqualTo:
            result = c == 0;
            break;
        case TExpressionOperator::NotEqual:
            result = c != 0;
            break;
        case TExpressionOperator::LessThan:
            result = c < 0;
            break;
        case TExpressionOperator::LessEqual:
            result = c <= 0;
            break;
        case TExpressionOperator::GreaterThan:
            result = c > 0;
            break;
        // Any operator not listed above is judged as greater or equal, so a new comparison needs
        // its own case.
        default:
            result = c >= 0;
            break;
    }
    r.SetBoolean(result);
    return true;
}

// A new operator with one operand has to be listed here; otherwise it is expected to bring two.
int DeclaredCount(TExpressionOperator op) {
    return op == TExpressionOperator::Negate || op == TExpressionOperator::Not ? 1 : 2;
}

}  // namespace

TString ExpressionValueText(const TExpressionValue& value) {
    switch (value.Kind) {
        case K::Integer:
            return IntToStr(value.Integer);
        case K::Float:
            return FloatToStr(value.Float);
        case K::Text:
            return value.Text;
        case K::Boolean:
            return value.Boolean ? u"True" : u"False";
        default:
            return {};
    }
}

bool ApplyExpressionOperator(TExpressionOperator op, TArgs args, TExpressionValue& r, TString& error) {
    const int declared = DeclaredCount(op);
    // This test guards the args[0] and args[1] accesses below, which have no range check of their
    // own.
    if (static_cast<int>(args.size()) != declared) {
        error = u"Wrong number of args: expected " + IntToStr(declared) + u", got " + IntToStr(args.size());
        return false;
    }
    const V& a = args[0];
    double x = 0, y = 0;
    switch (op) {
        case TExpressionOperator::Add:
            return Add(a, args[1], r, error);
        case TExpressionOperator::Subtract:
            if (!NumericReading(a, x)) return Fail(error, "subtract", a, args[1]);
            // Empty text on the right subtracts nothing: 7 - "" gives 7. On the left it has
            // already failed the numeric reading, so "" - 7 is an error.
            if (args[1].Kind == K::Text && args[1].Text.empty()) {
                r.SetFloat(x);
                return true;
            }
            if (!NumericReading(args[1], y)) return Fail(error, "subtract", a, args[1]);
            r.SetFloat(x - y);
            return true;
        case TExpressionOperator::Multiply:
            if (!NumericReading(a, x) || !NumericReading(args[1], y)) return Fail(error, "multiply", a, args[1]);
            r.SetFloat(x * y);
            return true;
        case TExpressionOperator::Divide:
            if (!NumericReading(a, x) || !NumericReading(args[1], y)) return Fail(error, "divide", a, args[1]);
            // Nil and the text "0" read as 0 and end here too, before r is touched. NullDiv is the
            // function that gives a value instead.
            if (y == 0) {
                error = u"Floating point division by zero";
                return false;
            }
            r.SetFloat(x / y);
            return true;
        case TExpressionOperator::Negate:
            // Integers stay Integers and nil gives 0. Text is not parsed, so negating "5" fails
            // although "5" * 2 works.
            if (a.Kind == K::Integer || a.Kind == K::Nil) {
                // Wraps like the machine does rather than overflowing on the lowest integer.
                uint64_t u = a.Kind == K::Integer ? static_cast<uint64_t>(a.Integer) : 0;
                r.SetInteger(static_cast<int64_t>(0 - u));
                return true;
            }
            if (a.Kind == K::Float) {
                r.SetFloat(-a.Float);
                return true;
            }
            error = u"Don't know how to negate \"" + ExpressionValueText(a) + u"\"";
            return false;
        case TExpressionOperator::Not:
            // Nil counts as False, so its negation is True; numbers are refused.
            if (a.Kind == K::Boolean || a.Kind == K::Nil) {
                r.SetBoolean(!(a.Kind == K::Boolean && a.Boolean));
                return true;
            }
            error = u"Don't know how to perform boolean negation of \"" + ExpressionValueText(a) + u"\"";
            return false;
        case TExpressionOperator::And:
        case TExpressionOperator::Or:
        case TExpressionOperator::Xor: {
            const V& b = args[1];
            // Both operands are checked before either value counts, so False And 5 fails instead
            // of giving False. Nil passes as False.
            if ((a.Kind != K::Boolean && a.Kind != K::Nil) || (b.Kind != K::Boolean && b.Kind != K::Nil)) {
                error = u"Don't know how to perform boolean operation on \"" + ExpressionValueText(a) + u"\" and \"" +
                        ExpressionValueText(b) + u"\"";
                return false;
            }
            bool p = a.Kind == K::Boolean && a.Boolean, q = b.Kind == K::Boolean && b.Boolean;
            r.SetBoolean(op == TExpressionOperator::And ? (p && q)
                                                        : (op == TExpressionOperator::Or ? (p || q) : p != q));
            return true;
        }
        default:
            return Compare(op, a, args[1], r, error);
    }
}

bool CheckExpressionArgumentCount(TArgs args, size_t expected, TString& error) {
    if (args.size() == expected) return true;
    error = u"Expected " + IntToStr(expected) + u" arguments, but received " + IntToStr(args.size());
    return false;
}

void ExpressionArgumentText(const TExpressionValue& value, TString& text) {
    switch (value.Kind) {
        case K::Text: {
            TStringView trimmed = StrTrimView(value.Text);
            text.assign(trimmed.data(), trimmed.size());
            return;
        }
        case K::Nil:
        case K::Function:
            text.clear();
            return;
        default:
            // Numbers and Booleans have no blanks around their text.
            text = ExpressionValueText(value);
            return;
    }
}

namespace {

bool CheckCount(TArgs args, size_t expected, TString& error) {
    return CheckExpressionArgumentCount(args, expected, error);
}

// The number reading of the safe arithmetic functions: never fails, degrades to 0.
double NumberArg(const V& v) {
    double d = 0;
    // Unlike the operators, this accepts Booleans, as 1 and 0. Text must be a number without
    // blanks: "12" gives 12, " 12" gives 0.
    if (v.Kind == K::Boolean) return v.Boolean ? 1 : 0;
    if (v.Kind == K::Text) return TextNumber(v.Text, d) ? d : 0;
    return AsDouble(v);
}

// The text reading of the text functions: a number or Boolean turns it and every later argument
// into the empty text.
template <size_t N>
void TextArgs(TArgs args, std::array<TStringView, N>& texts) {
    // Once set, blank stays set: the arguments "ab", 5, "cd" give "ab", "", "". Nil gives an empty
    // text without affecting later ones. The caller must have checked that args holds N values,
    // and the views last only as long as the argument texts.
    bool blank = false;
    for (size_t i = 0; i < N; ++i) {
        const V& v = args[i];
        if (v.Kind == K::Integer || v.Kind == K::Float || v.Kind == K::Boolean) blank = true;
        texts[i] = !blank && v.Kind == K::Text ? TStringView(v.Text) : TStringView();
    }
}

bool EqualIgnoringCase(TStringView a, TStringView b) { return a.size() == b.size() && StrUpper(a) == StrUpper(b); }

// Wraps a plain text predicate as a scope function, adding the count check and the argument
// reading. count must be 2 or 3, the sizes handled below.
TExpressionFunction TextTest(size_t count, bool (*test)(std::span<const TStringView>)) {
    return [count, test](TArgs args, V& r, TString& error) {
        if (!CheckCount(args, count, error)) return false;
        std::array<TStringView, 3> texts{};
        // TextArgs reads as many arguments as its array has places, so two arguments need an array
        // of two; the array of three would read past the end of args.
        if (count == 2) {
            std::array<TStringView, 2> two;
            TextArgs(args, two);
            texts[0] = two[0], texts[1] = two[1];
        } else {
            TextArgs(args, texts);
        }
        r.SetBoolean(test(std::span<const TStringView>(texts.data(), count)));
        return true;
    };
}

void RegisterIfAndPos(TExpressionScope& scope) {
    scope.AddFunction(u"If", [](TArgs args, V& r, TString& error) {
        if (!CheckCount(args, 3, error)) return false;
        // Both branches arrive evaluated and one is copied. Only a Boolean True picks args[1]; 1,
        // "True" and nil pick args[2].
        r.Assign(args[0].Kind == K::Boolean && args[0].Boolean ? args[1] : args[2]);
        return true;
    });
    scope.AddFunction(u"Pos", [](TArgs args, V& r, TString& error) {
        if (!CheckCount(args, 2, error)) return false;
        std::array<TStringView, 2> t;
        TextArgs(args, t);
        r.SetInteger(StrFindText(t[0], t[1]));
        return true;
    });
}

}  // namespace

void RegisterNumericExpressionFunctions(TExpressionScope& scope) {
    RegisterIfAndPos(scope);
    scope.AddFunction(u"NullDiv", [](TArgs args, V& r, TString& error) {
        // Three arguments pass directly; any other count is measured against two, so the message
        // names 2 as expected.
        if (args.size() != 3 && !CheckCount(args, 2, error)) return false;
        double a = NumberArg(args[0]), b = NumberArg(args[1]);
        // A divisor that reads as 0, unusable text included, gives the third argument or else 0:
        // 6, 0, 1 gives 1, and 6, 0 gives 0.
        r.SetFloat(b != 0 ? a / b : (args.size() == 3 ? NumberArg(args[2]) : 0.0));
        return true;
    });
    scope.AddFunction(u"Percent", [](TArgs args, V& r, TString& error) {
        if (!CheckCount(args, 2, error)) return false;
        double a = NumberArg(args[0]), b = NumberArg(args[1]);
        // The first argument as a percentage of the second: 5 and 20 give 25. A zero base gives 0.
        r.SetFloat(b != 0 ? a * 100 / b : 0.0);
        return true;
    });
    scope.AddFunction(u"PercentDeviation", [](TArgs args, V& r, TString& error) {
        if (!CheckCount(args, 2, error)) return false;
        double a = NumberArg(args[0]), b = NumberArg(args[1]);
        // The first argument is the base: 80 and 100 give (100 - 80) * 100 / 80 = 25. A zero base
        // gives 0.
        r.SetFloat(a != 0 ? (b - a) * 100 / a : 0.0);
        return true;
    });
}

void RegisterBuilderExpressionFunctions(TExpressionScope& scope) {
    RegisterIfAndPos(scope);
    using TTexts = std::span<const TStringView>;
    scope.AddFunction(u"StrEnds", TextTest(2, [](TTexts t) {
                          // The length test must come first, since the start passed to substr
                          // would wrap below zero for a longer ending. For "na" and "Banana" the
                          // start is 6 - 2 = 4. An empty ending matches any text.
                          return t[0].size() <= t[1].size() &&
                                 EqualIgnoringCase(t[0], t[1].substr(t[1].size() - t[0].size()));
                      }));
    scope.AddFunction(u"StrEqual", TextTest(2, [](TTexts t) { return StrUpper(t[0]) == StrUpper(t[1]); }));
    scope.AddFunction(u"StrGreater", TextTest(2, [](TTexts t) { return StrCompareText(t[0], t[1]) > 0; }));
    scope.AddFunction(u"StrGreaterEqual", TextTest(2, [](TTexts t) { return StrCompareText(t[0], t[1]) >= 0; }));
    scope.AddFunction(u"StrIn", TextTest(2, [](TTexts t) { return StrFindText(t[0], t[1]) > 0; }));
    scope.AddFunction(u"StrInRange", TextTest(3, [](TTexts t) {
                          TStringView low = t[1], high = t[2];
                          // Bounds may come in either order, and both ends belong to the range.
                          if (StrCompareText(low, high) > 0) std::swap(low, high);
                          return StrCompareText(t[0], low) >= 0 && StrCompareText(t[0], high) <= 0;
                      }));
    scope.AddFunction(u"StrLess", TextTest(2, [](TTexts t) { return StrCompareText(t[0], t[1]) < 0; }));
    scope.AddFunction(u"StrLessEqual", TextTest(2, [](TTexts t) { return StrCompareText(t[0], t[1]) <= 0; }));
    // Takes the beginning first and the tested text second, as StrEnds does with the ending.
    scope.AddFunction(u"StrStarts", TextTest(2, [](TTexts t) {
                          return t[0].size() <= t[1].size() && EqualIgnoringCase(t[0], t[1].substr(0, t[0].size()));
                      }));
}

}  // namespace molvex

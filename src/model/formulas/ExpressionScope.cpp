/*
 * Looks up the names an expression can use by scanning lists, comparing without regard to ASCII
 * case. Constants are the same for every scope, while functions belong to the scope they were
 * added to. Names and functions are appended in pairs, so an index found by name also selects the
 * function.
 */
#include "model/formulas/ExpressionScope.h"

#include <array>
#include <numbers>

namespace molvex {

namespace {

// Letters outside a to z come back unchanged, so é and É stay different names.
char16_t AsciiUpper(char16_t c) { return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c; }

struct TConstant {
    TString Name;
    TExpressionValue Value;
};

const std::array<TConstant, 4>& Constants() {
    // Built once and only read afterwards, shared by every expression of the process.
    static const std::array<TConstant, 4> constants = {
        TConstant{u"nil", TExpressionValue::Nil()},
        TConstant{u"True", TExpressionValue::OfBoolean(true)},
        TConstant{u"False", TExpressionValue::OfBoolean(false)},
        TConstant{u"Pi", TExpressionValue::OfFloat(std::numbers::pi)},
    };
    return constants;
}

}  // namespace

bool SameExpressionName(TStringView a, TStringView b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

void TExpressionScope::AddFunction(TStringView name, TExpressionFunction function) {
    FNames.emplace_back(name);
    FFunctions.push_back(std::move(function));
}

// The first match wins, so a name added twice keeps giving the earlier function.
int32_t TExpressionScope::FindFunction(TStringView name) const {
    for (size_t i = 0; i < FNames.size(); ++i)
        if (SameExpressionName(FNames[i], name)) return static_cast<int32_t>(i);
    return -1;
}

const TExpressionValue* TExpressionScope::FindConstant(TStringView name) {
    for (const TConstant& c : Constants())
        if (SameExpressionName(c.Name, name)) return &c.Value;
    return nullptr;
}

}  // namespace molvex

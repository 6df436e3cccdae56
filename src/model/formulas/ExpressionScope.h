#pragma once

#include <vector>

#include "model/formulas/TypeExpression.h"

namespace molvex {

// The names an expression may use: the constants every expression knows, then the functions the
// expression kind registers. Names compare ignoring ASCII case.
class TExpressionScope {
public:
    void AddFunction(TStringView name, TExpressionFunction function);

    // Index of a registered function, or -1.
    int32_t FindFunction(TStringView name) const;
    // The value of a constant name, or null.
    static const TExpressionValue* FindConstant(TStringView name);

    const TExpressionFunction& Function(int32_t index) const { return FFunctions[index]; }

private:
    std::vector<TString> FNames;
    std::vector<TExpressionFunction> FFunctions;
};

bool SameExpressionName(TStringView a, TStringView b);

}  // namespace molvex

#pragma once

#include <memory>

#include "model/formulas/ExpressionProgram.h"

namespace molvex {

class THttpCommandStrings;

// The life of every expression object: created with its text, compiled on the first run against
// the scope that the kind fills, evaluated on every run; failed for good after its first error.
class TExpression {
public:
    // errorLine and nameLabel are the kind's own words for its failure report.
    TExpression(TStringView name, TStringView text, TStringView errorLine, TStringView nameLabel);
    virtual ~TExpression() = default;

    const TString& Name() const { return FName; }
    const TString& Text() const { return FText; }
    bool Failed() const { return FFailed; }

    // One run: the value, nil for an empty text. On failure the message goes to the output when
    // one is given, else to error; a failed object fails again with no new message.
    bool Run(TExpressionValue& result, THttpCommandStrings* output, TString& error);

    // The readings of a result: formulas and KPIs take numbers, builders take Booleans.
    static double NumberResult(const TExpressionValue& value);
    static bool BooleanResult(const TExpressionValue& value);

protected:
    virtual void FillScope(TExpressionScope& scope) = 0;

    // For the scope functions while they run: the number of the call they run for (of CallCount
    // calls in the compiled text), and whether its arguments are constants.
    int32_t CallNumber() const { return FProgram->Call(); }
    size_t CallCount() const { return FProgram->CallCount(); }
    bool ConstantCall() const { return FProgram->ConstantCall(); }

private:
    TString FName;
    TString FText;
    TString FErrorLine;
    TString FNameLabel;
    bool FFailed = false;
    TExpressionScope FScope;
    std::unique_ptr<TExpressionProgram> FProgram;
};

}  // namespace molvex

/*
 * Compiles an expression on its first run and evaluates it on that and later runs, then reads
 * results as plain numbers or Booleans. The scope is filled once, just before compiling, and the
 * program kept in FProgram refers to it.
 */
#include "model/formulas/Expression.h"

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/formulas/ExpressionCompiler.h"

namespace molvex {

TExpression::TExpression(TStringView name, TStringView text, TStringView errorLine, TStringView nameLabel)
    : FName(name), FText(StrTrim(text)), FErrorLine(errorLine), FNameLabel(nameLabel) {}

bool TExpression::Run(TExpressionValue& result, THttpCommandStrings* output, TString& error) {
    if (FFailed) return false;
    if (FText.empty()) {
        result.SetNil();
        return true;
    }
    TString message;
    bool ok = true;
    // FProgram is set even when Compile fails; FFailed then keeps the partial program from being
    // evaluated.
    if (!FProgram) {
        FillScope(FScope);
        FProgram = std::make_unique<TExpressionProgram>(FScope);
        ok = TExpressionCompiler::Compile(FText, FScope, *FProgram, message);
    }
    if (ok) ok = FProgram->Evaluate(result, message);
    if (ok) return true;
    FFailed = true;
    // The message takes one way only: with an output given, error stays untouched.
    if (output) {
        output->Error(FErrorLine);
        if (!FName.empty()) output->Value(FNameLabel, FName);
        output->Value(u"Input", FText);
        output->Value(u"Info", message);
    } else {
        error = message;
    }
    return false;
}

// Anything but a number counts as 0, a Boolean true included.
double TExpression::NumberResult(const TExpressionValue& value) {
    switch (value.Kind) {
        case TExpressionKind::Integer:
            return static_cast<double>(value.Integer);
        case TExpressionKind::Float:
            return value.Float;
        default:
            return 0;
    }
}

bool TExpression::BooleanResult(const TExpressionValue& value) {
    return value.Kind == TExpressionKind::Boolean && value.Boolean;
}

}  // namespace molvex

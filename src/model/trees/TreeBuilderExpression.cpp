/*
 * Evaluates a builder text for the current item and reads the value as a Boolean. Two forms of Run
 * do the work, both leaving the value in FResult: one returns a failure as a string, the other
 * hands the command output to the base class. The remaining Run and the Check forms wrap these
 * two. FillScope ties the item functions to this object, so they see whichever item SetItem stored
 * last.
 */
#include "model/trees/TreeBuilderExpression.h"

#include "foundation/UtilString.h"
#include "model/dimensions/Item.h"
#include "model/formulas/UtilExpression.h"

namespace molvex {

TTreeBuilderExpression::TTreeBuilderExpression(TStringView treeSum, TStringView input)
    : TExpression(treeSum, input, u"Invalid builder.", u"TreeSum") {}

bool TTreeBuilderExpression::Run(bool& found, TString& error) {
    // Cleared before the evaluation, so a failed run never leaves the answer of an earlier item
    // behind.
    found = false;
    error.clear();
    if (!TExpression::Run(FResult, nullptr, error)) return false;
    found = BooleanResult(FResult);
    return true;
}

bool TTreeBuilderExpression::Run(THttpCommandStrings& output, bool& found) {
    found = false;
    TString error;
    if (!TExpression::Run(FResult, &output, error)) return false;
    found = BooleanResult(FResult);
    return true;
}

bool TTreeBuilderExpression::Run() {
    bool found;
    TString error;
    // The order matters: found has no value until Run sets it, and the left operand is evaluated
    // first.
    return Run(found, error) && found;
}

bool TTreeBuilderExpression::Check(THttpCommandStrings& output) {
    bool found;
    return Run(output, found);
}

bool TTreeBuilderExpression::Check(TString& error) {
    bool found;
    return Run(found, error);
}

bool TTreeBuilderExpression::Check() {
    TString error;
    return Check(error);
}

void TTreeBuilderExpression::FillScope(TExpressionScope& scope) {
    RegisterBuilderExpressionFunctions(scope);
    // The item functions take no arguments and ignore any that are given.
    scope.AddFunction(u"Name", [this](std::span<const TExpressionValue>, TExpressionValue& r, TString&) {
        r.SetText(FItem ? TStringView(FItem->Name()) : TStringView());
        return true;
    });
    // Names count from 1, captions from 0: index 0 registers Caption1 and reads Caption(0), index
    // 9 registers Caption10. The index is captured by value because the loop variable is gone when
    // the function is called.
    for (size_t index = 0; index < 10; ++index)
        scope.AddFunction(u"Caption" + IntToStr(static_cast<int64_t>(index + 1)),
                          [this, index](std::span<const TExpressionValue>, TExpressionValue& r, TString&) {
                              r.SetText(FItem ? TStringView(FItem->Caption(index)) : TStringView());
                              return true;
                          });
    // The count is checked with or without an item, so that a check refuses a wrong call.
    scope.AddFunction(u"Attribute",
                      [this](std::span<const TExpressionValue> args, TExpressionValue& r, TString& error) {
                          if (!CheckExpressionArgumentCount(args, 1, error)) return false;
                          if (!FItem) {
                              r.SetText({});
                              return true;
                          }
                          // args[0] exists only because the count check above has passed.
                          ExpressionArgumentText(args[0], FAttributeName);
                          r.SetText(FItem->GetAttribute(FAttributeName));
                          return true;
                      });
}

}  // namespace molvex

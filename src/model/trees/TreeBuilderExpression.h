#pragma once

#include "model/formulas/Expression.h"

namespace molvex {

class TItem;

// The builder text of a tree sum: decides for one dimension item at a time whether the item
// belongs directly under the sum. Compiled once, evaluated once per item; the item functions
// (Name, Caption1 to Caption10, Attribute) read the current item, and give the empty text while
// there is none, as at a check. After its first failure every further run fails at once and
// silently, so a build stops matching for the rest of the sum.
class TTreeBuilderExpression : public TExpression {
public:
    // treeSum names the sum in the failure report; empty for a check of the text alone.
    TTreeBuilderExpression(TStringView treeSum, TStringView input);

    const TString& TreeSum() const { return Name(); }
    const TString& Input() const { return Text(); }
    TItem* Item() const { return FItem; }
    void SetItem(TItem* item) { FItem = item; }

    // One run for the current item: found is the value read as a Boolean (false for a value that
    // is no Boolean; an empty text finds nothing and succeeds). On failure error holds the
    // message, and the expression stays failed.
    bool Run(bool& found, TString& error);
    // The same; a failure writes "Invalid builder." with TreeSum, Input and Info to the output.
    // A run after the failure writes nothing more.
    bool Run(THttpCommandStrings& output, bool& found);
    // Found by a successful run; false after a failure.
    bool Run();

    // A run for its success alone, with the current item (none at a check), in the three forms of
    // Run.
    bool Check(THttpCommandStrings& output);
    bool Check(TString& error);
    bool Check();

protected:
    void FillScope(TExpressionScope& scope) override;

private:
    TItem* FItem = nullptr;
    // Kept between runs so a text result reuses its buffer.
    TExpressionValue FResult;
    // The attribute name of the running call of Attribute, its buffer reused.
    TString FAttributeName;
};

}  // namespace molvex

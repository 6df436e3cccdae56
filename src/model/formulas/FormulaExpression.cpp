/*
 * Evaluates the input text of a formula sum, with functions that fetch data through a host. The
 * functions are registered once and look at the shared state when called: the item functions hand
 * their item sets to the host while filling, read a number by handle while loading, and otherwise
 * leave the 0 they set at the start. Names pass through the shared buffers FNames and FTree, which
 * a later call overwrites.
 */
#include "model/formulas/FormulaExpression.h"

#include "command/DataCommand.h"

namespace molvex {

namespace {

using TArgs = std::span<const TExpressionValue>;
using S = TFormulaExpressionState;

}  // namespace

TFormulaExpression::TFormulaExpression(TFormulaExpressionHost* storage, TStringView name, TStringView input)
    : TDataExpression(name, input, u"Invalid formula.", u"Formula"), FStorage(storage) {}

// The run is made for the announcements the item functions make on the way, so the number and the
// error text end in locals and only success is returned. The state stays feFill until StartCheck
// or StartLoad changes it.
bool TFormulaExpression::Fill(TDataCommand& command) {
    double value;
    TString error;
    FState = S::feFill;
    return RunNumber(&command.Output(), value, error);
}

template <typename TRead, typename TAnnounce>
void TFormulaExpression::LoadItemSet(TExpressionValue& r, TStringView prefix, TRead read, TAnnounce announce) {
    const bool fill = FState == S::feFill;
    TStringView lead;
    // Bind gets two steps: one reads the names, the other turns them into a key and that key into
    // a handle. The second uses the lead text the first stored, so it depends on the reading
    // having been done.
    const TBinding& binding = Bind(
        fill, [&] { return lead = read(); },
        [&] {
            const TString& key = FNames.Key(prefix, lead);
            return fill ? announce(key) : FStorage->FindKey(key);
        });
    // While filling, or when the binding is empty, r keeps the 0 its caller set.
    if (!fill && !binding.Empty) r.SetFloat(FStorage->Load(binding.Handle, FKind, FKindIndex));
}

void TFormulaExpression::FillScope(TExpressionScope& scope) {
    RegisterNumericExpressionFunctions(scope);
    AddFieldFunctions(scope);
    scope.AddFunction(u"Item", [this](TArgs args, TExpressionValue& r, TString&) {
        r.SetInteger(0);
        if (!Announcing()) return true;
        LoadItemSet(
            r, u"Item=",
            [&] {
                FNames.Read(args, 0, true);
                return TStringView();
            },
            [&](const TString& key) { return FStorage->InsertNames(key, FNames.Names()); });
        return true;
    });
    scope.AddFunction(u"ItemRange", [this](TArgs args, TExpressionValue& r, TString& error) {
        // The count is tested before the state, so a wrong number of arguments fails in a check
        // too, and FNames[0] and FNames[1] below have an argument each.
        if (!CheckExpressionArgumentCount(args, 2, error)) return false;
        r.SetInteger(0);
        if (!Announcing()) return true;
        LoadItemSet(
            r, u"ItemRange=",
            [&] {
                FNames.Read(args, 0, false);
                return TStringView();
            },
            [&](const TString& key) { return FStorage->InsertRange(key, FNames[0], FNames[1]); });
        return true;
    });
    // Rubrics and sums read rows the consolidation computed before this one, so they announce
    // nothing in the fill phase.
    scope.AddFunction(u"Rubric", LoadNamesFunction(FStorage, &TFormulaExpressionHost::BindRubrics));
    scope.AddFunction(u"RubricRange", LoadRangeFunction(FStorage, &TFormulaExpressionHost::BindRubricRange));
    scope.AddFunction(u"Sum", LoadNamesFunction(FStorage, &TFormulaExpressionHost::BindSums));
    scope.AddFunction(u"SumRange", LoadRangeFunction(FStorage, &TFormulaExpressionHost::BindSumRange));
    scope.AddFunction(u"TreeSum", [this](TArgs args, TExpressionValue& r, TString& error) {
        // A tree and at least one sum; the message names the least count.
        if (args.size() < 2) return CheckExpressionArgumentCount(args, 2, error);
        r.SetInteger(0);
        if (!Announcing()) return true;
        LoadItemSet(
            r, u"TreeSum=",
            [&] {
                // For a tree T with sums A and B, T goes to FTree and the names are read from
                // argument 1 on, giving A and B. FTree is a member because the view returned here
                // is still used after this step has ended.
                ExpressionArgumentText(args[0], FTree);
                FNames.Read(args, 1, true);
                return TStringView(FTree);
            },
            [&](const TString& key) { return FStorage->InsertTreeNames(key, FTree, FNames.Names()); });
        return true;
    });
}

}  // namespace molvex

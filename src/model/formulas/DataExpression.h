#pragma once

#include <vector>

#include "foundation/UtilString.h"
#include "model/formulas/Expression.h"
#include "model/formulas/ExpressionNames.h"
#include "model/formulas/UtilExpression.h"
#include "storage/TypeSelect.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;

// What formula inputs and KPI texts share: they compute one number field at a time of a
// consolidation (its name, caption, kind and index), and their data functions read the values of
// named rows from the consolidation only while a field is being loaded. A data function hands its
// names to the host once per call of the text and keeps the handle it gets back, so that the
// evaluation of every further field reads by the handle alone.
class TDataExpression : public TExpression {
public:
    // check: compile and evaluate without data; the failure goes to the output, or into error.
    bool Check(THttpCommandStrings& output);
    bool Check(TString& error);
    // load: compute one field; the failure goes to the command's output.
    bool Load(TDataCommand& command, TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex,
              double& value);
    // One run in the state the expression is in.
    bool Run(TDataCommand& command, double& value);
    bool Run(double& value, TString& error);

protected:
    using TExpression::TExpression;

    // True while a field is computed with a host to read from.
    virtual bool Loading() const = 0;
    // Enter the kind's check state or load state.
    virtual void StartCheck() = 0;
    virtual void StartLoad() = 0;

    // One run; the result read as a number (0 for a text or a Boolean).
    bool RunNumber(THttpCommandStrings* output, double& value, TString& error);
    void SetField(TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex);
    // Field and FieldCaption: the field being computed, empty before the first load.
    void AddFieldFunctions(TExpressionScope& scope);

    // What one call of a data function was bound to: the host's handle for its names (and its
    // lead text, a tree), or no handle when no name remained.
    struct TBinding {
        bool Bound = false;
        // Bound by an announcement of the fill phase rather than a lookup of the load phase.
        bool Announced = false;
        // No name remained: the host is not asked.
        bool Empty = false;
        int32_t Handle = 0;
        std::vector<TString> Names;
        TString Lead;
    };

    // The binding of the call being run. read() reads the call's names into FNames and gives its
    // lead text; bind() asks the host for the handle of the names just read. A call whose arguments
    // are constants reads its names only until it is bound (in the fill phase, announce, until it
    // is announced); a call whose arguments vary reads them at every run and is bound again when
    // they name another set.
    template <typename TRead, typename TBind>
    const TBinding& Bind(bool announce, TRead read, TBind bind) {
        TBinding& binding = CurrentBinding();
        if ((announce ? binding.Announced : binding.Bound) && ConstantCall()) return binding;
        const TStringView lead = read();
        const bool empty = FNames.Empty();
        const bool same = binding.Bound && (binding.Announced || !announce) && binding.Empty == empty &&
                          (empty || (binding.Lead == lead && SameNames(binding.Names, FNames.Names())));
        if (same) return binding;
        binding.Handle = empty ? 0 : bind();
        binding.Names.assign(FNames.Names().begin(), FNames.Names().end());
        binding.Lead.assign(lead.data(), lead.size());
        binding.Empty = empty;
        binding.Bound = true;
        binding.Announced = announce;
        return binding;
    }

    // A function of any number of names, the empty ones dropped: 0, or while loading the host's
    // value of the names (still 0 when no name remains).
    template <typename THost>
    TExpressionFunction LoadNamesFunction(THost* host, int32_t (THost::*bind)(std::span<const TString>)) {
        return [this, host, bind](std::span<const TExpressionValue> args, TExpressionValue& r, TString&) {
            r.SetInteger(0);
            if (!Loading()) return true;
            const TBinding& binding = Bind(
                false,
                [&] {
                    FNames.Read(args, 0, true);
                    return TStringView();
                },
                [&] { return (host->*bind)(FNames.Names()); });
            if (!binding.Empty) r.SetFloat(host->Load(binding.Handle, FKind, FKindIndex));
            return true;
        };
    }
    // A function of exactly two names, kept even when empty: 0, or while loading the host's value.
    template <typename THost>
    TExpressionFunction LoadRangeFunction(THost* host, int32_t (THost::*bind)(TStringView, TStringView)) {
        return [this, host, bind](std::span<const TExpressionValue> args, TExpressionValue& r, TString& error) {
            if (!CheckExpressionArgumentCount(args, 2, error)) return false;
            r.SetInteger(0);
            if (!Loading()) return true;
            const TBinding& binding = Bind(
                false,
                [&] {
                    FNames.Read(args, 0, false);
                    return TStringView();
                },
                [&] { return (host->*bind)(FNames[0], FNames[1]); });
            r.SetFloat(host->Load(binding.Handle, FKind, FKindIndex));
            return true;
        };
    }

    TString FField;
    TString FFieldCaption;
    TSelectKind FKind = TSelectKind::skDouble;
    int32_t FKindIndex = 0;
    TExpressionNames FNames;

private:
    TBinding& CurrentBinding();
    static bool SameNames(const std::vector<TString>& bound, std::span<const TString> names);

    // Kept between runs so a text result reuses its buffer.
    TExpressionValue FResult;
    // One per call of the compiled text, by the call's number.
    std::vector<TBinding> FBindings;
};

// A stored text of a data expression kind: blank is valid and accepted as empty; otherwise the
// kind's check must pass, its failure written to the output when one is given, else to message.
// accepted is the text as given.
template <typename TKind>
bool CheckDataExpressionText(TStringView text, THttpCommandStrings* output, TString& message, TString& accepted) {
    accepted.clear();
    message.clear();
    if (StrTrimView(text).empty()) return true;
    TKind expression(nullptr, {}, text);
    if (!(output ? expression.Check(*output) : expression.Check(message))) return false;
    accepted.assign(text.data(), text.size());
    return true;
}

// Every text in order, up to the first that fails its check; the failure goes to the output.
template <typename TKind>
bool CheckDataExpressionTexts(const TStringList& texts, THttpCommandStrings& output) {
    TString message, accepted;
    for (const TString& text : texts)
        if (!CheckDataExpressionText<TKind>(text, &output, message, accepted)) return false;
    return true;
}

}  // namespace molvex

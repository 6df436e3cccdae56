#pragma once

#include "model/formulas/Expression.h"
#include "model/formulas/ExpressionNames.h"
#include "model/formulas/UtilExpression.h"
#include "storage/TypeSelect.h"

namespace molvex {

class TDataCommand;

// What formula inputs and KPI texts share: they compute one number field at a time of a
// consolidation (its name, caption, kind and index), and their data functions read the values of
// named rows from the consolidation only while a field is being loaded.
class TDataExpression : public TExpression {
protected:
    using TExpression::TExpression;

    // True while a field is computed with a host to read from.
    virtual bool Loading() const = 0;

    // One run; the result read as a number (0 for a text or a Boolean).
    bool RunNumber(TDataCommand* command, double& value, TString& error);
    void SetField(TStringView field, TStringView fieldCaption, TSelectKind kind, int32_t kindIndex);
    // Field and FieldCaption: the field being computed, empty before the first load.
    void AddFieldFunctions(TExpressionScope& scope);

    // A function of any number of names, the empty ones dropped: 0, or while loading the host's
    // value of the names (still 0 when no name remains).
    template <typename THost>
    TExpressionFunction LoadNamesFunction(THost* host,
                                          double (THost::*load)(std::span<const TString>, TSelectKind, int32_t)) {
        return [this, host, load](std::span<const TExpressionValue> args, TExpressionValue& r, TString&) {
            r.SetInteger(0);
            if (!Loading()) return true;
            FNames.Read(args, 0, true);
            if (!FNames.Empty()) r.SetFloat((host->*load)(FNames.Names(), FKind, FKindIndex));
            return true;
        };
    }
    // A function of exactly two names, kept even when empty: 0, or while loading the host's value.
    template <typename THost>
    TExpressionFunction LoadRangeFunction(THost* host,
                                          double (THost::*load)(TStringView, TStringView, TSelectKind, int32_t)) {
        return [this, host, load](std::span<const TExpressionValue> args, TExpressionValue& r, TString& error) {
            if (!CheckExpressionArgumentCount(args, 2, error)) return false;
            r.SetInteger(0);
            if (!Loading()) return true;
            FNames.Read(args, 0, false);
            r.SetFloat((host->*load)(FNames[0], FNames[1], FKind, FKindIndex));
            return true;
        };
    }

    TString FField;
    TString FFieldCaption;
    TSelectKind FKind = TSelectKind::skDouble;
    int32_t FKindIndex = 0;
    TExpressionNames FNames;

private:
    // Kept between runs so a text result reuses its buffer.
    TExpressionValue FResult;
};

}  // namespace molvex

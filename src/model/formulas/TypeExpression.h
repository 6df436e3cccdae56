#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "foundation/TypeString.h"

namespace molvex {

// Function only ever lives on the evaluation stack: a scope entry looked up by name that is
// waiting for its argument list. No expression result is ever of that kind.
enum class TExpressionKind : uint8_t { Nil, Integer, Float, Text, Boolean, Function };

struct TExpressionValue {
    TExpressionKind Kind = TExpressionKind::Nil;
    union {
        int64_t Integer = 0;
        double Float;
        bool Boolean;
        int32_t Function;
    };
    TString Text;

    static TExpressionValue Nil() { return {}; }
    static TExpressionValue OfInteger(int64_t v) {
        TExpressionValue r;
        r.Kind = TExpressionKind::Integer;
        r.Integer = v;
        return r;
    }
    static TExpressionValue OfFloat(double v) {
        TExpressionValue r;
        r.Kind = TExpressionKind::Float;
        r.Float = v;
        return r;
    }
    static TExpressionValue OfBoolean(bool v) {
        TExpressionValue r;
        r.Kind = TExpressionKind::Boolean;
        r.Boolean = v;
        return r;
    }
    static TExpressionValue OfText(TString v) {
        TExpressionValue r;
        r.Kind = TExpressionKind::Text;
        r.Text = std::move(v);
        return r;
    }

    // Reuses the text buffer already held, so results written into a stack slot do not allocate
    // once the slot has grown.
    void SetInteger(int64_t v) { Kind = TExpressionKind::Integer, Integer = v; }
    void SetFloat(double v) { Kind = TExpressionKind::Float, Float = v; }
    void SetBoolean(bool v) { Kind = TExpressionKind::Boolean, Boolean = v; }
    void SetNil() { Kind = TExpressionKind::Nil, Integer = 0; }
    void SetText(TStringView v) { Kind = TExpressionKind::Text, Text.assign(v.data(), v.size()); }
    void Assign(const TExpressionValue& v) {
        Kind = v.Kind;
        switch (v.Kind) {
            case TExpressionKind::Float:
                Float = v.Float;
                break;
            case TExpressionKind::Boolean:
                Boolean = v.Boolean;
                break;
            case TExpressionKind::Function:
                Function = v.Function;
                break;
            case TExpressionKind::Text:
                Text.assign(v.Text);
                break;
            default:
                Integer = v.Integer;
                break;
        }
    }
};

// A scope function: receives its evaluated arguments in order and writes one result, or returns
// false with its message.
using TExpressionFunction =
    std::function<bool(std::span<const TExpressionValue> args, TExpressionValue& result, TString& error)>;

}  // namespace molvex

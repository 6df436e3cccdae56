/*
 * Runs the compiled postfix code of an expression in one pass over a fixed stack: constants and
 * function indexes are pushed, and an operator or call replaces its operands with one result.
 * Functions are stack values only so that a call can find its callee; as an operand, argument or
 * final result they are refused. A failure sets the message and ends the run with false, leaving
 * result unwritten.
 */
#include "model/formulas/ExpressionProgram.h"

#include "model/formulas/UtilExpression.h"

namespace molvex {

namespace {

const char16_t* const kNotFunction = u"Tried to invoke non-function / non-indexed-property";
const char16_t* const kFunctionAsValue = u"Interface not supported";
const char16_t* const kStackFull = u"Stack underflow";

bool HasFunction(std::span<const TExpressionValue> values) {
    for (const TExpressionValue& v : values)
        if (v.Kind == TExpressionKind::Function) return true;
    return false;
}

}  // namespace

bool TExpressionProgram::Evaluate(TExpressionValue& result, TString& error) {
    size_t sp = 0;
    auto push = [&]() -> TExpressionValue* {
        if (sp >= kStackSize) {
            error = kStackFull;
            return nullptr;
        }
        return &FStack[sp++];
    };
    TExpressionValue& scratch = FScratch;
    for (const TExpressionInstruction& in : FCode) {
        switch (in.Op) {
            case TExpressionOp::PushConstant: {
                TExpressionValue* slot = push();
                if (!slot) return false;
                slot->Assign(FConstants[in.Arg]);
                break;
            }
            case TExpressionOp::PushFunction: {
                TExpressionValue* slot = push();
                if (!slot) return false;
                slot->Kind = TExpressionKind::Function;
                slot->Function = static_cast<int32_t>(in.Arg);
                break;
            }
            case TExpressionOp::PushUnknown:
            case TExpressionOp::Member:
                error = u"Couldn't find " + FNames[in.Arg];
                return false;
            case TExpressionOp::Operator: {
                // The operands are the top Count values, oldest first: with sp 5 and Count 2 they
                // are slots 3 and 4. The result goes to scratch first because args still views
                // those slots, then into slot 3, which leaves sp at 4.
                std::span<const TExpressionValue> args(FStack.data() + sp - in.Count, in.Count);
                if (HasFunction(args)) {
                    error = kFunctionAsValue;
                    return false;
                }
                if (!ApplyExpressionOperator(in.Operator, args, scratch, error)) return false;
                sp -= in.Count;
                FStack[sp++].Assign(scratch);
                break;
            }
            case TExpressionOp::Call: {
                // The callee lies right below its arguments: with sp 4 and Count 2 it is slot 1.
                // The result overwrites it, so no push is needed.
                TExpressionValue& callee = FStack[sp - in.Count - 1];
                if (callee.Kind != TExpressionKind::Function) {
                    error = kNotFunction;
                    return false;
                }
                std::span<const TExpressionValue> args(FStack.data() + sp - in.Count, in.Count);
                if (HasFunction(args)) {
                    error = kFunctionAsValue;
                    return false;
                }
                // Set before the function runs, since Call() and ConstantCall() answer from it.
                FCall = static_cast<int32_t>(in.Arg);
                if (!FScope->Function(callee.Function)(args, scratch, error)) return false;
                sp -= in.Count;
                callee.Assign(scratch);
                break;
            }
        }
    }
    if (sp != 1) {
        error = kStackFull;
        return false;
    }
    if (FStack[0].Kind == TExpressionKind::Function) {
        error = kFunctionAsValue;
        return false;
    }
    result.Assign(FStack[0]);
    return true;
}

}  // namespace molvex

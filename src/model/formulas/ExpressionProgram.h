#pragma once

#include <array>
#include <vector>

#include "model/formulas/ExpressionScope.h"
#include "model/formulas/TypeExpression.h"

namespace molvex {

enum class TExpressionOperator : uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Negate,
    EqualTo,
    NotEqual,
    LessThan,
    LessEqual,
    GreaterThan,
    GreaterEqual,
    And,
    Or,
    Xor,
    Not,
};

enum class TExpressionOp : uint8_t {
    PushConstant,  // Arg: constant index
    PushFunction,  // Arg: function index in the scope
    PushUnknown,   // Arg: name index; fails when reached
    Operator,      // Operator, Count: arguments
    Call,          // Count: arguments, the callee below them; Arg: the call's number in code order
    Member,        // Arg: name index; no value has members
};

struct TExpressionInstruction {
    TExpressionOp Op;
    TExpressionOperator Operator = TExpressionOperator::Add;
    uint16_t Count = 0;
    uint32_t Arg = 0;
};

// The compiled postfix form of one expression: evaluated many times with changing data, so a
// run reuses the fixed value stack and allocates only for texts.
class TExpressionProgram {
public:
    static constexpr size_t kStackSize = 32;

    explicit TExpressionProgram(const TExpressionScope& scope) : FScope(&scope) {}

    std::vector<TExpressionInstruction>& Code() { return FCode; }
    std::vector<TExpressionValue>& Constants() { return FConstants; }
    std::vector<TString>& Names() { return FNames; }
    // Per call, by its number: whether every argument is a constant, so that the call is given the
    // same arguments at every run.
    std::vector<bool>& ConstantCalls() { return FConstantCalls; }
    size_t CallCount() const { return FConstantCalls.size(); }
    // The call whose function is running: its number, and whether its arguments are constants. A
    // function that keeps something per call (a data function's binding) reads them; they are
    // valid only while a scope function runs.
    int32_t Call() const { return FCall; }
    bool ConstantCall() const { return FConstantCalls[static_cast<size_t>(FCall)]; }

    // One value, or false with the message.
    bool Evaluate(TExpressionValue& result, TString& error);

private:
    const TExpressionScope* FScope;
    std::vector<TExpressionInstruction> FCode;
    std::vector<TExpressionValue> FConstants;
    std::vector<TString> FNames;
    std::vector<bool> FConstantCalls;
    int32_t FCall = -1;
    std::array<TExpressionValue, kStackSize> FStack;
    // Where operators and functions write their result before it replaces their operands; kept
    // between runs so its text buffer is reused.
    TExpressionValue FScratch;
};

}  // namespace molvex

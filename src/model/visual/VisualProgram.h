#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"

namespace molvex {

class TVisual;
class TVisualItem;

enum class TVisualOp : uint8_t {
    PushNull,      // an input no item feeds, or a field that is gone
    PushNumber,    // Number: the constant
    PushText,      // Arg: text constant
    PushDouble,    // Arg: Double field of the record
    PushString,    // Arg: String field of the record
    PushVariable,  // Arg: variable
    PushItem,      // Arg: dimension level; Arg2: text constant of the format
    Add,           // the two values on top, as numbers
    Jump,          // Arg: target
    JumpIfFalse,   // pops the top; Arg: target when it reads as false
    Pop,
    StoreDouble,  // pops the result into the record's Double field Arg
    StoreString,  // the same, as text, into its String field Arg
    StoreVariable,
    // Fused forms the compiler makes of the commonest sequences, so a run takes fewer steps:
    AddDoubles,  // PushDouble Arg, PushDouble Arg2, Add
    StoreText,   // PushText Arg, StoreString Arg2
    Call,        // Arg: inputs on top, replaced by the result; Arg2: the function item
    // The commonest functions run in place rather than through Call:
    Subtract,  // the two values on top, as numbers
    Multiply,
    Greater,  // the two values on top compared as numbers, into a Boolean
    GreaterEqual,
    Lower,
    LowerEqual,
    Percent,                // the reference and then the number on top: number * 100 / reference
    JumpIfZero,             // Arg: target when the top read as a number is 0 (a NaN is not); the top stays
    ToDouble,               // the top read as a number
    PushIntegerZero,        // the integer 0, which the conversions read as 0, "" and true
    SubDoubles,             // PushDouble Arg, PushDouble Arg2, Subtract
    JumpIfNotGreater,       // Greater, JumpIfFalse Arg
    JumpIfNotGreaterEqual,  // GreaterEqual, JumpIfFalse Arg
    JumpIfNotLower,         // Lower, JumpIfFalse Arg
    JumpIfNotLowerEqual,    // LowerEqual, JumpIfFalse Arg
};

struct TVisualInstruction {
    TVisualOp Op;
    int32_t Arg = 0;
    int32_t Arg2 = 0;
    double Number = 0;
};

// One group's item tree, compiled once into postfix code over a fixed stack: a run walks the code
// and touches no item, and numbers move through the stack slots without allocating. A function
// that runs an input only on some records jumps over that input's code, so every function keeps
// the order in which it pulls its inputs.
class TVisualProgram {
public:
    const std::vector<TVisualInstruction>& Code() const { return FCode; }
    size_t StackSize() const { return FStack.size(); }

    // Runs the code on the record of the visual; false when a function failed or the visual's budget
    // was spent before one, which ends the run of the record.
    bool Run(TVisual& visual, const TVisualRecord& record);

    // The record's Double and String fields the code reads and those it stores, so that a caller
    // need copy in and write back only these. ReadsAll: the code may read any field (a function
    // whose reads are not listed here).
    const std::vector<int32_t>& ReadDoubles() const { return FReadDoubles; }
    const std::vector<int32_t>& ReadStrings() const { return FReadStrings; }
    const std::vector<int32_t>& StoredDoubles() const { return FStoredDoubles; }
    const std::vector<int32_t>& StoredStrings() const { return FStoredStrings; }
    bool ReadsAll() const { return FReadsAll; }

private:
    friend class TVisualCompiler;
    void ListFields();

    std::vector<TVisualInstruction> FCode;
    std::vector<int32_t> FReadDoubles;
    std::vector<int32_t> FReadStrings;
    std::vector<int32_t> FStoredDoubles;
    std::vector<int32_t> FStoredStrings;
    bool FReadsAll = false;
    std::vector<TString> FTexts;
    std::vector<const TVisualItem*> FItems;
    std::vector<TVisualVar> FStack;
};

// The instruction that ends a group's code, storing its result.
struct TVisualStore {
    TVisualOp Op = TVisualOp::Pop;
    int32_t Field = 0;
    bool Pending = false;
};

// What the functions emit their code through. It follows the depth of the stack, which sizes the
// program's stack; a function whose branches leave the stack at different depths says so with
// SetDepth.
class TVisualCompiler {
public:
    explicit TVisualCompiler(TVisualProgram& program) : FProgram(program) {}

    // The code of the item that feeds the input, or Null when none does.
    void Input(const TVisualInput& input);
    void Item(const TVisualItem& item);
    // The code of the item or input whose value the store takes, then the store, unless the item
    // took the store (TakeStore) to emit it itself.
    void Result(const TVisualItem& item, TVisualStore store);
    void Result(const TVisualInput& input, TVisualStore store);
    // For the item being compiled: the store its value goes to, when its value is a group's result
    // (Pending); the item then emits it. A function that branches stores in each branch, so that a
    // branch ending in a constant stores it without passing the stack.
    TVisualStore TakeStore() { return std::exchange(FStore, TVisualStore()); }
    size_t Emit(TVisualOp op, int32_t arg = 0, int32_t arg2 = 0);
    void EmitNumber(double number);
    void EmitText(TStringView text);
    int32_t AddText(TStringView text);
    // A function that runs itself (TVisualItem::Call) on the values of its inputs, which the code
    // before has pushed.
    void EmitCall(const TVisualItem& item, int32_t inputs);
    // A jump whose target Bind sets to the next instruction.
    size_t EmitJump(TVisualOp op) { return Emit(op, -1); }
    void Bind(size_t jump) {
        FProgram.FCode[jump].Arg = static_cast<int32_t>(FProgram.FCode.size());
        FLastTarget = std::max(FLastTarget, FProgram.FCode[jump].Arg);
    }
    int32_t Depth() const { return FDepth; }
    void SetDepth(int32_t depth) { FDepth = depth; }
    // Sizes the stack; after the last instruction.
    void Finish();

private:
    static int32_t StackEffect(TVisualOp op, int32_t arg);

    TVisualProgram& FProgram;
    // The store offered to the next item compiled, and the one of the item being compiled.
    TVisualStore FOffer;
    TVisualStore FStore;
    int32_t FDepth = 0;
    int32_t FMaxDepth = 0;
    // The last instruction a jump lands on: a sequence is fused only after it, so that no jump
    // lands inside a fused instruction.
    int32_t FLastTarget = -1;
};

}  // namespace molvex

/*
 * Turns a linked item tree into flat code for a stack machine and runs that code on a record. Each
 * item emits its own instructions through the compiler, while Emit merges common sequences and
 * tracks the stack height. The place for a result travels as an offer: Result sets FOffer, the
 * next Item takes it into FStore, and whoever still finds it pending emits the store. Finish must
 * come last, since it sizes the stack and lists the fields from the complete code. Run does not
 * check the stack bounds and relies on that size.
 */
#include "model/visual/VisualProgram.h"

#include <algorithm>
#include <iterator>

#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualItem.h"
#include "model/visual/VisualReference.h"

namespace molvex {

// ---- Compiling ------------------------------------------------------------------------------

int32_t TVisualCompiler::StackEffect(TVisualOp op, int32_t arg) {
    // The net change in stack height of one instruction. Emit adds these up to find the highest
    // point, which becomes the stack size, so each value must agree with what Run does to top, or
    // Run writes beyond the stack.
    switch (op) {
        case TVisualOp::PushNull:
        case TVisualOp::PushNumber:
        case TVisualOp::PushText:
        case TVisualOp::PushDouble:
        case TVisualOp::PushString:
        case TVisualOp::PushVariable:
        case TVisualOp::PushItem:
        case TVisualOp::AddDoubles:
        case TVisualOp::SubDoubles:
        case TVisualOp::PushIntegerZero:
            return 1;
        case TVisualOp::Add:
        case TVisualOp::Subtract:
        case TVisualOp::Multiply:
        case TVisualOp::Greater:
        case TVisualOp::GreaterEqual:
        case TVisualOp::Lower:
        case TVisualOp::LowerEqual:
        case TVisualOp::Percent:
        case TVisualOp::JumpIfFalse:
        case TVisualOp::Pop:
        case TVisualOp::StoreDouble:
        case TVisualOp::StoreString:
        case TVisualOp::StoreVariable:
            return -1;
        case TVisualOp::Jump:
        case TVisualOp::StoreText:
        // JumpIfZero only looks at the top value and leaves it there, unlike JumpIfFalse, which
        // takes it.
        case TVisualOp::JumpIfZero:
        case TVisualOp::ToDouble:
            return 0;
        case TVisualOp::Call:
            // A call takes its inputs and leaves one result: three inputs give -2, none gives +1.
            return 1 - arg;
        // Both operands go, whether or not the jump is taken.
        case TVisualOp::JumpIfNotGreater:
        case TVisualOp::JumpIfNotGreaterEqual:
        case TVisualOp::JumpIfNotLower:
        case TVisualOp::JumpIfNotLowerEqual:
            return -2;
    }
    return 0;
}

// Appends an instruction or merges it into the ones before, and returns the index where it ended
// up. The FLastTarget tests keep a merge from swallowing a place a jump may land on: with five
// instructions, the pushes at 3 and 4 merge only if FLastTarget is at most 3, as a jump to 4 or to
// the coming instruction would lose its target.
size_t TVisualCompiler::Emit(TVisualOp op, int32_t arg, int32_t arg2) {
    std::vector<TVisualInstruction>& code = FProgram.FCode;
    const auto size = static_cast<int32_t>(code.size());
    // Field + Field: one step instead of three.
    if (op == TVisualOp::Add && size >= 2 && FLastTarget <= size - 2 && code[size - 1].Op == TVisualOp::PushDouble &&
        code[size - 2].Op == TVisualOp::PushDouble) {
        // Pushes of fields 2 and 5 followed by Add become AddDoubles 2, 5.
        code[size - 2] = TVisualInstruction{TVisualOp::AddDoubles, code[size - 2].Arg, code[size - 1].Arg, 0};
        code.pop_back();
        // The two pushes counted 2 and the merged step leaves 1. FMaxDepth keeps the higher count,
        // so the stack may get a slot more than the code needs.
        FDepth -= 1;
        return code.size() - 1;
    }
    // Field - Field likewise.
    if (op == TVisualOp::Subtract && size >= 2 && FLastTarget <= size - 2 &&
        code[size - 1].Op == TVisualOp::PushDouble && code[size - 2].Op == TVisualOp::PushDouble) {
        // The order of the operands counts here: Arg is the left field and Arg2 the one subtracted
        // from it.
        code[size - 2] = TVisualInstruction{TVisualOp::SubDoubles, code[size - 2].Arg, code[size - 1].Arg, 0};
        code.pop_back();
        FDepth -= 1;
        return code.size() - 1;
    }
    // A comparison that only decides a branch jumps on the numbers themselves.
    if (op == TVisualOp::JumpIfFalse && size >= 1 && FLastTarget <= size - 1) {
        TVisualOp fused = op;
        switch (code[size - 1].Op) {
            case TVisualOp::Greater:
                // The negated form is not the same as LowerEqual: a comparison with a NaN is
                // false, so the branch must jump, which "not greater" does and "lower or equal"
                // would not.
                fused = TVisualOp::JumpIfNotGreater;
                break;
            case TVisualOp::GreaterEqual:
                fused = TVisualOp::JumpIfNotGreaterEqual;
                break;
            case TVisualOp::Lower:
                fused = TVisualOp::JumpIfNotLower;
                break;
            case TVisualOp::LowerEqual:
                fused = TVisualOp::JumpIfNotLowerEqual;
                break;
            default:
                break;
        }
        if (fused != op) {
            // The jump takes the place of the comparison and keeps its target in Arg, and the
            // returned index points to this merged jump.
            code[size - 1] = TVisualInstruction{fused, arg, 0, 0};
            // The comparison already counted -1 for its two operands; one more makes the -2 of the
            // merged jump.
            FDepth -= 1;
            return code.size() - 1;
        }
    }
    // A constant text into a String field: written without passing the stack.
    if (op == TVisualOp::StoreString && size >= 1 && FLastTarget <= size - 1 &&
        code[size - 1].Op == TVisualOp::PushText) {
        // The field moves to Arg2 here, since Arg holds the index of the text; in StoreString the
        // field is in Arg. ListFields and Run both follow this layout.
        code[size - 1] = TVisualInstruction{TVisualOp::StoreText, code[size - 1].Arg, arg, 0};
        FDepth -= 1;
        return code.size() - 1;
    }
    FProgram.FCode.push_back(TVisualInstruction{op, arg, arg2, 0});
    FDepth += StackEffect(op, arg);
    FMaxDepth = std::max(FMaxDepth, FDepth);
    return FProgram.FCode.size() - 1;
}

// Arg is an integer, so the number is put into its own member afterwards. No merge starts from
// PushNumber, so the index is that of a new instruction.
void TVisualCompiler::EmitNumber(double number) { FProgram.FCode[Emit(TVisualOp::PushNumber)].Number = number; }

// Instructions hold the index of a text, not its address, which would change when the list grows.
// Equal texts are not shared.
int32_t TVisualCompiler::AddText(TStringView text) {
    FProgram.FTexts.emplace_back(text);
    return static_cast<int32_t>(FProgram.FTexts.size() - 1);
}

void TVisualCompiler::EmitText(TStringView text) { Emit(TVisualOp::PushText, AddText(text)); }

// The inputs must have been pushed already, in order. The program keeps a plain pointer to the
// item, so the item must outlive the program.
void TVisualCompiler::EmitCall(const TVisualItem& item, int32_t inputs) {
    FProgram.FItems.push_back(&item);
    Emit(TVisualOp::Call, inputs, static_cast<int32_t>(FProgram.FItems.size() - 1));
}

void TVisualCompiler::Input(const TVisualInput& input) {
    // The offer is left untouched here, for Item to take.
    if (input.Item) return Item(*input.Item);
    Emit(TVisualOp::PushNull);
    // An input without an item has no code of its own to take the offer, so the null is stored
    // right here. The exchange clears the offer, or the next item compiled would store its value
    // into the same place.
    if (const TVisualStore store = std::exchange(FOffer, TVisualStore()); store.Pending) Emit(store.Op, store.Field);
}

// The offer goes to this item alone: the items nested in it see none.
void TVisualCompiler::Item(const TVisualItem& item) {
    // The inner exchange runs first: it empties FOffer and hands its value to FStore, while the
    // store of the enclosing item is put aside in outer.
    const TVisualStore outer = std::exchange(FStore, std::exchange(FOffer, TVisualStore()));
    item.Compile(*this);
    // Still pending means that the item's own code has not stored the result, which is then on top
    // of the stack.
    if (FStore.Pending) Emit(FStore.Op, FStore.Field);
    // The enclosing item is still in the middle of its Compile and needs its own store back.
    FStore = outer;
}

void TVisualCompiler::Result(const TVisualItem& item, TVisualStore store) {
    FOffer = store;
    Item(item);
}

void TVisualCompiler::Result(const TVisualInput& input, TVisualStore store) {
    FOffer = store;
    Input(input);
}

void TVisualCompiler::Finish() {
    // Each slot keeps its text buffer from run to run, so the stack is made once, here.
    FProgram.FStack.assign(static_cast<size_t>(FMaxDepth), TVisualVar());
    // Goes through the finished code once, so instructions emitted later would be missing from the
    // lists.
    FProgram.ListFields();
}

void TVisualProgram::ListFields() {
    // Keeps each field once, in the order of first use.
    const auto add = [](std::vector<int32_t>& list, int32_t field) {
        if (std::find(list.begin(), list.end(), field) == list.end()) list.push_back(field);
    };
    // Collects which fields the code reads and stores, or sets FReadsAll where single fields
    // cannot tell.
    for (const TVisualInstruction& ins : FCode) {
        switch (ins.Op) {
            case TVisualOp::PushDouble:
                add(FReadDoubles, ins.Arg);
                break;
            case TVisualOp::AddDoubles:
            case TVisualOp::SubDoubles:
                add(FReadDoubles, ins.Arg);
                add(FReadDoubles, ins.Arg2);
                break;
            case TVisualOp::PushString:
                add(FReadStrings, ins.Arg);
                break;
            case TVisualOp::StoreDouble:
                add(FStoredDoubles, ins.Arg);
                break;
            case TVisualOp::StoreString:
                add(FStoredStrings, ins.Arg);
                break;
            case TVisualOp::StoreText:
                // StoreText has its field in Arg2; Arg is the text.
                add(FStoredStrings, ins.Arg2);
                break;
            case TVisualOp::PushNull:
            case TVisualOp::PushNumber:
            case TVisualOp::PushText:
            case TVisualOp::PushVariable:
            case TVisualOp::PushItem:
            case TVisualOp::Add:
            case TVisualOp::Jump:
            case TVisualOp::JumpIfFalse:
            case TVisualOp::Pop:
            case TVisualOp::StoreVariable:
            case TVisualOp::Subtract:
            case TVisualOp::Multiply:
            case TVisualOp::Greater:
            case TVisualOp::GreaterEqual:
            case TVisualOp::Lower:
            case TVisualOp::LowerEqual:
            case TVisualOp::Percent:
            case TVisualOp::JumpIfZero:
            case TVisualOp::ToDouble:
            case TVisualOp::PushIntegerZero:
            case TVisualOp::JumpIfNotGreater:
            case TVisualOp::JumpIfNotGreaterEqual:
            case TVisualOp::JumpIfNotLower:
            case TVisualOp::JumpIfNotLowerEqual:
                break;
            case TVisualOp::Call:
                // The code does not show what a function takes from the record, so its item is
                // asked.
                if (FItems[static_cast<size_t>(ins.Arg2)]->CallReadsRecord()) FReadsAll = true;
                break;
            default:
                // An instruction without a case above counts as reading everything, which costs a
                // caller extra copying but misses no field.
                FReadsAll = true;
                break;
        }
    }
}

// ---- Running --------------------------------------------------------------------------------

namespace {

// Most values a number function receives are Doubles already.
inline double Number(const TVisualVar& value) {
    return value.Kind == TVisualVarKind::Double ? value.Double : VisualVarToDouble(value);
}

inline bool Boolean(const TVisualVar& value) {
    // The comparisons below leave Booleans, which need no conversion.
    return value.Kind == TVisualVarKind::Boolean ? value.Boolean : VisualVarToBoolean(value);
}

}  // namespace

// Each instruction jumps straight to the next one's code (GCC's labels as values) rather than back
// to one switch: a branch per instruction site predicts far better than one shared by all.
bool TVisualProgram::Run(TVisual& visual, const TVisualRecord& record) {
    // In the order of TVisualOp.
    static constexpr void* kLabels[] = {
        &&PushNull,
        &&PushNumber,
        &&PushText,
        &&PushDouble,
        &&PushString,
        &&PushVariable,
        &&PushItem,
        &&Add,
        &&Jump,
        &&JumpIfFalse,
        &&Pop,
        &&StoreDouble,
        &&StoreString,
        &&StoreVariable,
        &&AddDoubles,
        &&StoreText,
        &&Call,
        &&Subtract,
        &&Multiply,
        &&Greater,
        &&GreaterEqual,
        &&Lower,
        &&LowerEqual,
        &&Percent,
        &&JumpIfZero,
        &&ToDouble,
        &&PushIntegerZero,
        &&SubDoubles,
        &&JumpIfNotGreater,
        &&JumpIfNotGreaterEqual,
        &&JumpIfNotLower,
        &&JumpIfNotLowerEqual,
    };
    // Catches a label missing at the end or one too many, but not two in the wrong order.
    static_assert(std::size(kLabels) == static_cast<size_t>(TVisualOp::JumpIfNotLowerEqual) + 1);

    // The slots belong to the program and are reused, so two runs of one program must not overlap,
    // and the stack must not be resized during a run.
    TVisualVar* const stack = FStack.data();
    size_t top = 0;  // the number of values on the stack
    const TVisualInstruction* const code = FCode.data();
    const size_t size = FCode.size();
    size_t at = 0;
    const TVisualInstruction* ins = code;
    const size_t doubles = record.Doubles.size();
    const size_t strings = record.Strings.size();

// Reaching the end of the code is success, and so is a jump to the position just after the last
// instruction.
#define VISUAL_DISPATCH()                            \
    do {                                             \
        if (at >= size) return true;                 \
        ins = code + at;                             \
        goto* kLabels[static_cast<size_t>(ins->Op)]; \
    } while (false)
#define VISUAL_NEXT()      \
    do {                   \
        ++at;              \
        VISUAL_DISPATCH(); \
    } while (false)
// Arg is a position counted from the start of the code, not a distance. Control does not come back
// from here, so the line after a taken jump is not run.
#define VISUAL_JUMP()                       \
    do {                                    \
        at = static_cast<size_t>(ins->Arg); \
        VISUAL_DISPATCH();                  \
    } while (false)

    // An empty program returns true at once and stores nothing.
    VISUAL_DISPATCH();

PushNull:
    stack[top++].SetNull();
    VISUAL_NEXT();
PushNumber:
    stack[top++].SetDouble(ins->Number);
    VISUAL_NEXT();
PushText:
    stack[top++].SetText(FTexts[static_cast<size_t>(ins->Arg)]);
    VISUAL_NEXT();
PushDouble:
    // A record too short for the field ends the run. Fields and variables stored before that keep
    // their new values.
    if (static_cast<size_t>(ins->Arg) >= doubles) return false;
    stack[top++].SetDouble(record.Doubles[static_cast<size_t>(ins->Arg)]);
    VISUAL_NEXT();
PushString:
    if (static_cast<size_t>(ins->Arg) >= strings) return false;
    stack[top++].SetText(record.Strings[static_cast<size_t>(ins->Arg)]);
    VISUAL_NEXT();
PushVariable:
    stack[top++].Assign(visual.GetVariable(ins->Arg));
    VISUAL_NEXT();
PushItem : {
    const size_t level = static_cast<size_t>(ins->Arg);
    // A level the record does not have counts as item 0 and so gives an empty text too.
    const int32_t item = level < record.Items.size() ? record.Items[level] : 0;
    // A total row holds no item at the level: its text is empty.
    if (item <= 0 || !visual.Reference())
        stack[top++].SetText(TStringView());
    else
        stack[top++].SetText(visual.Reference()->ItemText(ins->Arg, item, FTexts[static_cast<size_t>(ins->Arg2)]));
    VISUAL_NEXT();
}
Add : {
    // The sum replaces the left operand in its slot. Two Doubles are added directly; other kinds
    // are converted first.
    TVisualVar& left = stack[top - 2];
    const TVisualVar& right = stack[top - 1];
    if (left.Kind == TVisualVarKind::Double && right.Kind == TVisualVarKind::Double)
        left.Double += right.Double;
    else
        left.SetDouble(VisualVarToDouble(left) + VisualVarToDouble(right));
    --top;
    VISUAL_NEXT();
}
AddDoubles : {
    const auto a = static_cast<size_t>(ins->Arg), b = static_cast<size_t>(ins->Arg2);
    if (a >= doubles || b >= doubles) return false;
    stack[top++].SetDouble(record.Doubles[a] + record.Doubles[b]);
    VISUAL_NEXT();
}
SubDoubles : {
    const auto a = static_cast<size_t>(ins->Arg), b = static_cast<size_t>(ins->Arg2);
    if (a >= doubles || b >= doubles) return false;
    stack[top++].SetDouble(record.Doubles[a] - record.Doubles[b]);
    VISUAL_NEXT();
}
Jump:
    VISUAL_JUMP();
JumpIfFalse:
    if (!Boolean(stack[--top])) VISUAL_JUMP();
    VISUAL_NEXT();
JumpIfZero:
    // The value stays on the stack on both paths, so the code at the target finds it too.
    if (Number(stack[top - 1]) == 0) VISUAL_JUMP();
    VISUAL_NEXT();
JumpIfNotGreater:
    // Once top is lowered, the operands are at top and top + 1: from 5 it goes to 3, with the left
    // in slot 3 and the right in 4. They stay readable until the next push.
    top -= 2;
    if (!(Number(stack[top]) > Number(stack[top + 1]))) VISUAL_JUMP();
    VISUAL_NEXT();
JumpIfNotGreaterEqual:
    top -= 2;
    if (!(Number(stack[top]) >= Number(stack[top + 1]))) VISUAL_JUMP();
    VISUAL_NEXT();
JumpIfNotLower:
    top -= 2;
    if (!(Number(stack[top]) < Number(stack[top + 1]))) VISUAL_JUMP();
    VISUAL_NEXT();
JumpIfNotLowerEqual:
    top -= 2;
    if (!(Number(stack[top]) <= Number(stack[top + 1]))) VISUAL_JUMP();
    VISUAL_NEXT();
Pop:
    --top;
    VISUAL_NEXT();
StoreDouble : {
    if (static_cast<size_t>(ins->Arg) >= doubles) return false;
    const TVisualVar& value = stack[--top];
    // The record is const, yet its fields can be written: that covers the record itself, not the
    // values it refers to.
    record.Doubles[static_cast<size_t>(ins->Arg)] = Number(value);
    VISUAL_NEXT();
}
StoreString : {
    if (static_cast<size_t>(ins->Arg) >= strings) return false;
    const TVisualVar& value = stack[--top];
    TString& field = record.Strings[static_cast<size_t>(ins->Arg)];
    // The field often holds the text already, from the record before.
    if (value.Kind != TVisualVarKind::Text)
        VisualVarToText(value, field);
    else if (field != value.Text)
        field.assign(value.Text);
    VISUAL_NEXT();
}
StoreVariable:
    // Variables live in the visual and not in the record, so the value outlasts this run.
    visual.SetVariable(ins->Arg, stack[--top]);
    VISUAL_NEXT();
StoreText : {
    if (static_cast<size_t>(ins->Arg2) >= strings) return false;
    TString& field = record.Strings[static_cast<size_t>(ins->Arg2)];
    const TString& text = FTexts[static_cast<size_t>(ins->Arg)];
    if (field != text) field.assign(text);
    VISUAL_NEXT();
}
Call : {
    // The functions are where a row's time goes (a regular expression, a lookup), so the budget is
    // looked at between them and not only between rows.
    if (!visual.Step()) return false;
    // A function without inputs still leaves its result in a slot of its own.
    const size_t inputs = static_cast<size_t>(ins->Arg);
    // With top at 5 and three inputs, the function gets slots 2 to 4, puts its result into slot 2,
    // and top becomes 3. Without inputs it gets the free slot at top, which StackEffect has
    // counted.
    if (!FItems[static_cast<size_t>(ins->Arg2)]->Call(visual, record, stack + top - inputs)) return false;
    top = top - inputs + 1;
    VISUAL_NEXT();
}
Subtract:
    // Both operands are read before the left slot is overwritten with the result.
    stack[top - 2].SetDouble(Number(stack[top - 2]) - Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
Multiply:
    stack[top - 2].SetDouble(Number(stack[top - 2]) * Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
Greater:
    // Compares as numbers whatever the kinds, and a NaN on either side gives false.
    stack[top - 2].SetBoolean(Number(stack[top - 2]) > Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
GreaterEqual:
    stack[top - 2].SetBoolean(Number(stack[top - 2]) >= Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
Lower:
    stack[top - 2].SetBoolean(Number(stack[top - 2]) < Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
LowerEqual:
    stack[top - 2].SetBoolean(Number(stack[top - 2]) <= Number(stack[top - 1]));
    --top;
    VISUAL_NEXT();
Percent:
    // The lower value is the base and the upper one the part: 200 below 50 gives 50 * 100 / 200 =
    // 25.
    stack[top - 2].SetDouble(Number(stack[top - 1]) * 100 / Number(stack[top - 2]));
    --top;
    VISUAL_NEXT();
ToDouble:
    // Converts in place, so the height stays the same and later steps find a Double.
    stack[top - 1].SetDouble(Number(stack[top - 1]));
    VISUAL_NEXT();
PushIntegerZero:
    // Leaves an Integer, where PushNumber would leave a Double.
    stack[top++].SetInteger(0);
    VISUAL_NEXT();

#undef VISUAL_JUMP
#undef VISUAL_NEXT
#undef VISUAL_DISPATCH
}

}  // namespace molvex

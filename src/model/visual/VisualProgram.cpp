#include "model/visual/VisualProgram.h"

#include <algorithm>

#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualItem.h"
#include "model/visual/VisualReference.h"

namespace molvex {

// ---- Compiling ------------------------------------------------------------------------------

int32_t TVisualCompiler::StackEffect(TVisualOp op, int32_t arg) {
    switch (op) {
        case TVisualOp::PushNull:
        case TVisualOp::PushNumber:
        case TVisualOp::PushText:
        case TVisualOp::PushDouble:
        case TVisualOp::PushString:
        case TVisualOp::PushVariable:
        case TVisualOp::PushItem:
        case TVisualOp::AddDoubles:
            return 1;
        case TVisualOp::Add:
        case TVisualOp::JumpIfFalse:
        case TVisualOp::Pop:
        case TVisualOp::StoreDouble:
        case TVisualOp::StoreString:
        case TVisualOp::StoreVariable:
            return -1;
        case TVisualOp::Jump:
        case TVisualOp::StoreText:
            return 0;
        case TVisualOp::Call:
            return 1 - arg;
    }
    return 0;
}

size_t TVisualCompiler::Emit(TVisualOp op, int32_t arg, int32_t arg2) {
    std::vector<TVisualInstruction>& code = FProgram.FCode;
    const auto size = static_cast<int32_t>(code.size());
    // Field + Field: one step instead of three.
    if (op == TVisualOp::Add && size >= 2 && FLastTarget <= size - 2 && code[size - 1].Op == TVisualOp::PushDouble &&
        code[size - 2].Op == TVisualOp::PushDouble) {
        code[size - 2] = TVisualInstruction{TVisualOp::AddDoubles, code[size - 2].Arg, code[size - 1].Arg, 0};
        code.pop_back();
        FDepth -= 1;
        return code.size() - 1;
    }
    // A constant text into a String field: written without passing the stack.
    if (op == TVisualOp::StoreString && size >= 1 && FLastTarget <= size - 1 &&
        code[size - 1].Op == TVisualOp::PushText) {
        code[size - 1] = TVisualInstruction{TVisualOp::StoreText, code[size - 1].Arg, arg, 0};
        FDepth -= 1;
        return code.size() - 1;
    }
    FProgram.FCode.push_back(TVisualInstruction{op, arg, arg2, 0});
    FDepth += StackEffect(op, arg);
    FMaxDepth = std::max(FMaxDepth, FDepth);
    return FProgram.FCode.size() - 1;
}

void TVisualCompiler::EmitNumber(double number) { FProgram.FCode[Emit(TVisualOp::PushNumber)].Number = number; }

int32_t TVisualCompiler::AddText(TStringView text) {
    FProgram.FTexts.emplace_back(text);
    return static_cast<int32_t>(FProgram.FTexts.size() - 1);
}

void TVisualCompiler::EmitText(TStringView text) { Emit(TVisualOp::PushText, AddText(text)); }

void TVisualCompiler::EmitCall(const TVisualItem& item, int32_t inputs) {
    FProgram.FItems.push_back(&item);
    Emit(TVisualOp::Call, inputs, static_cast<int32_t>(FProgram.FItems.size() - 1));
}

void TVisualCompiler::Input(const TVisualInput& input) {
    if (input.Item)
        Item(*input.Item);
    else
        Emit(TVisualOp::PushNull);
}

void TVisualCompiler::Item(const TVisualItem& item) { item.Compile(*this); }

void TVisualCompiler::Finish() {
    // Each slot keeps its text buffer from run to run, so the stack is made once, here.
    FProgram.FStack.assign(static_cast<size_t>(FMaxDepth), TVisualVar());
    FProgram.ListFields();
}

void TVisualProgram::ListFields() {
    const auto add = [](std::vector<int32_t>& list, int32_t field) {
        if (std::find(list.begin(), list.end(), field) == list.end()) list.push_back(field);
    };
    for (const TVisualInstruction& ins : FCode) {
        switch (ins.Op) {
            case TVisualOp::PushDouble:
                add(FReadDoubles, ins.Arg);
                break;
            case TVisualOp::AddDoubles:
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
                break;
            case TVisualOp::Call:
                if (FItems[static_cast<size_t>(ins.Arg2)]->CallReadsRecord()) FReadsAll = true;
                break;
            default:
                FReadsAll = true;
                break;
        }
    }
}

// ---- Running --------------------------------------------------------------------------------

bool TVisualProgram::Run(TVisual& visual, const TVisualRecord& record) {
    TVisualVar* const stack = FStack.data();
    size_t top = 0;  // the number of values on the stack
    const TVisualInstruction* const code = FCode.data();
    const size_t size = FCode.size();
    for (size_t at = 0; at < size; ++at) {
        const TVisualInstruction& ins = code[at];
        switch (ins.Op) {
            case TVisualOp::PushNull:
                stack[top++].SetNull();
                break;
            case TVisualOp::PushNumber:
                stack[top++].SetDouble(ins.Number);
                break;
            case TVisualOp::PushText:
                stack[top++].SetText(FTexts[static_cast<size_t>(ins.Arg)]);
                break;
            case TVisualOp::PushDouble:
                if (static_cast<size_t>(ins.Arg) >= record.Doubles.size()) return false;
                stack[top++].SetDouble(record.Doubles[static_cast<size_t>(ins.Arg)]);
                break;
            case TVisualOp::PushString:
                if (static_cast<size_t>(ins.Arg) >= record.Strings.size()) return false;
                stack[top++].SetText(record.Strings[static_cast<size_t>(ins.Arg)]);
                break;
            case TVisualOp::PushVariable:
                stack[top++].Assign(visual.GetVariable(ins.Arg));
                break;
            case TVisualOp::PushItem: {
                const size_t level = static_cast<size_t>(ins.Arg);
                const int32_t item = level < record.Items.size() ? record.Items[level] : 0;
                // A total row holds no item at the level: its text is empty.
                if (item <= 0 || !visual.Reference())
                    stack[top++].SetText(TStringView());
                else
                    stack[top++].SetText(
                        visual.Reference()->ItemText(ins.Arg, item, FTexts[static_cast<size_t>(ins.Arg2)]));
                break;
            }
            case TVisualOp::Add: {
                TVisualVar& left = stack[top - 2];
                const TVisualVar& right = stack[top - 1];
                if (left.Kind == TVisualVarKind::Double && right.Kind == TVisualVarKind::Double)
                    left.Double += right.Double;
                else
                    left.SetDouble(VisualVarToDouble(left) + VisualVarToDouble(right));
                --top;
                break;
            }
            case TVisualOp::AddDoubles: {
                const auto a = static_cast<size_t>(ins.Arg), b = static_cast<size_t>(ins.Arg2);
                if (a >= record.Doubles.size() || b >= record.Doubles.size()) return false;
                stack[top++].SetDouble(record.Doubles[a] + record.Doubles[b]);
                break;
            }
            case TVisualOp::Jump:
                at = static_cast<size_t>(ins.Arg) - 1;
                break;
            case TVisualOp::JumpIfFalse:
                if (!VisualVarToBoolean(stack[--top])) at = static_cast<size_t>(ins.Arg) - 1;
                break;
            case TVisualOp::Pop:
                --top;
                break;
            case TVisualOp::StoreDouble: {
                if (static_cast<size_t>(ins.Arg) >= record.Doubles.size()) return false;
                const TVisualVar& value = stack[--top];
                record.Doubles[static_cast<size_t>(ins.Arg)] =
                    value.Kind == TVisualVarKind::Double ? value.Double : VisualVarToDouble(value);
                break;
            }
            case TVisualOp::StoreString:
                if (static_cast<size_t>(ins.Arg) >= record.Strings.size()) return false;
                VisualVarToText(stack[--top], record.Strings[static_cast<size_t>(ins.Arg)]);
                break;
            case TVisualOp::StoreVariable:
                visual.SetVariable(ins.Arg, stack[--top]);
                break;
            case TVisualOp::StoreText:
                if (static_cast<size_t>(ins.Arg2) >= record.Strings.size()) return false;
                {
                    // The field often holds the text already, from the record before.
                    TString& field = record.Strings[static_cast<size_t>(ins.Arg2)];
                    const TString& text = FTexts[static_cast<size_t>(ins.Arg)];
                    if (field != text) field.assign(text);
                    break;
                }
            case TVisualOp::Call: {
                // A function without inputs still leaves its result in a slot of its own.
                const size_t inputs = static_cast<size_t>(ins.Arg);
                if (!FItems[static_cast<size_t>(ins.Arg2)]->Call(visual, record, stack + top - inputs)) return false;
                top = top - inputs + 1;
                break;
            }
        }
    }
    return true;
}

}  // namespace molvex

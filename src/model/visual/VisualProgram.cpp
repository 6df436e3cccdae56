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
            return 1;
        case TVisualOp::Add:
        case TVisualOp::JumpIfFalse:
        case TVisualOp::Pop:
        case TVisualOp::StoreDouble:
        case TVisualOp::StoreString:
        case TVisualOp::StoreVariable:
            return -1;
        case TVisualOp::Jump:
            return 0;
        case TVisualOp::Call:
            return 1 - arg;
    }
    return 0;
}

size_t TVisualCompiler::Emit(TVisualOp op, int32_t arg, int32_t arg2) {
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
                const double a = VisualVarToDouble(stack[top - 2]);
                const double b = VisualVarToDouble(stack[top - 1]);
                stack[--top - 1].SetDouble(a + b);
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
            case TVisualOp::StoreDouble:
                if (static_cast<size_t>(ins.Arg) >= record.Doubles.size()) return false;
                record.Doubles[static_cast<size_t>(ins.Arg)] = VisualVarToDouble(stack[--top]);
                break;
            case TVisualOp::StoreString:
                if (static_cast<size_t>(ins.Arg) >= record.Strings.size()) return false;
                VisualVarToText(stack[--top], record.Strings[static_cast<size_t>(ins.Arg)]);
                break;
            case TVisualOp::StoreVariable:
                visual.SetVariable(ins.Arg, stack[--top]);
                break;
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

#include "model/visual/functions/VisualItemPercent.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualStep.h"

namespace molvex {

TVisualItemPercent::TVisualItemPercent()
    : TVisualItem(u"Percent",
                  u"Calculates the percentage of the first number in relation to the second number. If the second "
                  u"number is '0', the third input is returned.",
                  {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Number to calculate the percentage of.", u"Reference number (the total or base).",
                                u"Result when 'Input 2' is null."});
}

void TVisualItemPercent::Compile(TVisualCompiler& compiler) const {
    // Without an item on input 2, input 3 is the reference, and a reference of 0 gives the integer 0.
    const bool referenceLinked = ItemInputs()[1].Item != nullptr;
    compiler.Input(ItemInputs()[referenceLinked ? 1 : 2]);
    compiler.EmitCall(TVisualStep::IsNotZero(), 0);
    const size_t zero = compiler.EmitJump(TVisualOp::JumpIfFalse);
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 2);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(zero);
    compiler.Emit(TVisualOp::Pop);
    if (referenceLinked) {
        compiler.Input(ItemInputs()[2]);
        compiler.EmitCall(TVisualStep::ToDouble(), 1);
    } else {
        compiler.EmitCall(TVisualStep::IntegerZero(), 0);
    }
    compiler.Bind(end);
}

// The reference and then the number, in the order they were run.
bool TVisualItemPercent::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetDouble(VisualVarToDouble(values[1]) * 100 / VisualVarToDouble(values[0]));
    return true;
}

bool LoadPercentInputs(TFileReader& reader, std::vector<TVisualInput>& inputs) {
    TString second;
    if (!reader.ReadString(inputs[0].Name) || !reader.ReadString(second)) return false;
    const size_t end = second.find(u"\r\n");
    if (end == TString::npos) {
        inputs[1].Name = std::move(second);
        inputs[2].Name.clear();
    } else {
        inputs[1].Name.assign(second, 0, end);
        inputs[2].Name.assign(second, end + 2);
    }
    return true;
}

void SavePercentInputs(TFileWriter& writer, const std::vector<TVisualInput>& inputs) {
    writer.WriteString(inputs[0].Name);
    writer.WriteString(inputs[2].Name.empty() ? inputs[1].Name : inputs[1].Name + u"\r\n" + inputs[2].Name);
}

bool TVisualItemPercent::LoadFile(TFileReader& reader, int32_t) { return LoadPercentInputs(reader, ItemInputs()); }

void TVisualItemPercent::SaveFile(TFileWriter& writer) const { SavePercentInputs(writer, ItemInputs()); }

}  // namespace molvex

/*
 * A percentage is compiled as a reference, a test for zero and two branches that each leave one
 * result. The item has no Call, since the Percent operation does the arithmetic. The load and save
 * functions below keep the three input names in two strings.
 */
#include "model/visual/functions/VisualItemPercent.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemPercent::TVisualItemPercent()
    : TVisualItemOf(u"Percent",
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
    // The reference remains on the stack after the test: Percent uses it beneath the number, and
    // the zero branch pops it before pushing its own result.
    const size_t zero = compiler.EmitJump(TVisualOp::JumpIfZero);
    compiler.Input(ItemInputs()[0]);
    compiler.Emit(TVisualOp::Percent);
    const size_t end = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(zero);
    compiler.Emit(TVisualOp::Pop);
    if (referenceLinked) {
        compiler.Input(ItemInputs()[2]);
        compiler.Emit(TVisualOp::ToDouble);
    } else {
        // Input 3 was itself the zero reference here, so running it again could not serve as a
        // fallback.
        compiler.Emit(TVisualOp::PushIntegerZero);
    }
    compiler.Bind(end);
}

// Needs at least three entries in inputs. On false, the first name may already have been
// overwritten.
bool LoadPercentInputs(TFileReader& reader, std::vector<TVisualInput>& inputs) {
    TString second;
    if (!reader.ReadString(inputs[0].Name) || !reader.ReadString(second)) return false;
    const size_t end = second.find(u"\r\n");
    if (end == TString::npos) {
        inputs[1].Name = std::move(second);
        // Cleared so that no earlier name of input 3 survives the load.
        inputs[2].Name.clear();
    } else {
        inputs[1].Name.assign(second, 0, end);
        inputs[2].Name.assign(second, end + 2);
    }
    return true;
}

void SavePercentInputs(TFileWriter& writer, const std::vector<TVisualInput>& inputs) {
    writer.WriteString(inputs[0].Name);
    // An empty second name still round-trips: "" and "x" are written as CR LF and "x", and the
    // split at position 0 gives both back.
    writer.WriteString(inputs[2].Name.empty() ? inputs[1].Name : inputs[1].Name + u"\r\n" + inputs[2].Name);
}

bool TVisualItemPercent::LoadFile(TFileReader& reader, int32_t) { return LoadPercentInputs(reader, ItemInputs()); }

void TVisualItemPercent::SaveFile(TFileWriter& writer) const { SavePercentInputs(writer, ItemInputs()); }

}  // namespace molvex

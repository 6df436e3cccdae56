/*
 * Keeps the sums already in the output field on sum rows and computes the input on other rows.
 * Compile lays out a branch: the step's call leaves a boolean, false jumps over the input to this
 * item's own call, and both paths meet at done with their value in the same place.
 */
#include "model/visual/functions/VisualItemFillSum.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualItemTreeRow.h"

namespace molvex {

// A helper that exists only to be called by the compiled program: it has empty names, takes no
// input lines, compiles to nothing itself and adds nothing to the file.
class TVisualItemFillSum::TSumStep final : public TVisualItem {
public:
    TSumStep() : TVisualItem(TStringView(), TStringView(), {}) {}
    TStringView Name() const override { return TStringView(); }
    TStringView ShortName() const override { return TStringView(); }
    TStringView GroupName() const override { return TStringView(); }
    int32_t ItemInputCount() const override { return 0; }
    bool AddInput(THttpCommandStrings&, TStringView) override { return false; }
    void Compile(TVisualCompiler&) const override {}
    int32_t ShowItemVisual(TVisualPairs&) const override { return 0; }
    bool LoadFile(TFileReader&, int32_t) override { return true; }
    void SaveFile(TFileWriter&) const override {}

    bool Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const override {
        // Negated because the jump is taken on false: a sum row gives false and so skips the
        // input.
        values[0].SetBoolean(!VisualRowIsSum(visual, false));
        return true;
    }
};

TVisualItemFillSum::TVisualItemFillSum()
    : TVisualItemOf(u"Fill Sum",
                    u"The command is used in totals and trees. Normally a visual script calculates items, totals and "
                    u"sums. 'FillSum' indicates that totals and sums should not be calculated by the visual script. "
                    u"Instead, sums are cumulated.",
                    {TVisualTarget::vtSelect, TVisualTarget::vtTablecalculation}),
      FSumStep(std::make_unique<TSumStep>()) {
    LoadInput(kItemInputCount, {u"In this input the result of the calculation should be placed."});
}

// Defined here because deleting FSumStep needs the complete TSumStep, which the header only
// declares.
TVisualItemFillSum::~TVisualItemFillSum() = default;

void TVisualItemFillSum::Compile(TVisualCompiler& compiler) const {
    compiler.EmitCall(*FSumStep, 0);
    const size_t sumRow = compiler.EmitJump(TVisualOp::JumpIfFalse);
    const int32_t depth = compiler.Depth();
    compiler.Input(ItemInputs()[0]);
    const size_t done = compiler.EmitJump(TVisualOp::Jump);
    compiler.Bind(sumRow);
    // Only one branch runs, but both are emitted one after the other. The depth goes back to its
    // value before the input; otherwise the values of both branches would be counted.
    compiler.SetDepth(depth);
    compiler.EmitCall(*this, 0);
    compiler.Bind(done);
}

bool TVisualItemFillSum::Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const {
    // The value the consolidation cumulated into the group's field, written back unchanged.
    const TVisualField field = Group() ? Group()->Field() : TVisualField();
    // Without a group a default-constructed field is asked for instead.
    visual.FieldValue(record, field, values[0]);
    return true;
}

}  // namespace molvex

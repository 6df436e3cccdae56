/*
 * Gives the value of the field that the item's group calculates, read from the record during the
 * run.
 */
#include "model/visual/functions/VisualItemValue.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemValue::TVisualItemValue()
    : TVisualItemOf(u"Value", u"Returns the original value of the calculated field.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemValue::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemValue::Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const {
    // The field comes from the owning group, not from an input, so the item must belong to a group
    // when Call runs.
    const TVisualField& field = Group()->Field();
    visual.FieldValue(record, field, values[0]);
    return true;
}

}  // namespace molvex

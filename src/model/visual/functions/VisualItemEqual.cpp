/*
 * Compares two values of possibly different kinds and offers that comparison as a script function.
 * Each test is reached only when those above it did not apply, so the higher-ranking kind, Text
 * before Double before Boolean, decides how the other value is converted.
 */
#include "model/visual/functions/VisualItemEqual.h"

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

bool VisualVarsEqual(const TVisualVar& a, const TVisualVar& b) {
    if (a.Kind == TVisualVarKind::Text && b.Kind == TVisualVarKind::Text) return a.Text == b.Text;
    // One side is a Text here: it is compared as it stands, and only the other is converted.
    if (a.Kind == TVisualVarKind::Text) return a.Text == VisualVarToText(b);
    if (b.Kind == TVisualVarKind::Text) return VisualVarToText(a) == b.Text;
    if (a.Kind == TVisualVarKind::Double || b.Kind == TVisualVarKind::Double)
        return VisualVarToDouble(a) == VisualVarToDouble(b);
    if (a.Kind == TVisualVarKind::Boolean || b.Kind == TVisualVarKind::Boolean)
        return VisualVarToBoolean(a) == VisualVarToBoolean(b);
    // A Null beside a Text, Double or Boolean was settled above by conversion, so it is not always
    // unequal to them.
    return a.Kind == TVisualVarKind::Null && b.Kind == TVisualVarKind::Null;
}

TVisualItemEqual::TVisualItemEqual() : TVisualItemOf(u"=", u"Checks if two values are equal.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"First value to be checked.", u"Second value to be checked."});
}

void TVisualItemEqual::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

bool TVisualItemEqual::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    values[0].SetBoolean(VisualVarsEqual(values[0], values[1]));
    return true;
}

}  // namespace molvex

/*
 * Holds the code of three shared steps, each built once on first use.
 */
#include "model/visual/functions/VisualStep.h"

#include "model/visual/UtilVisual.h"

namespace molvex {

const TVisualStep& TVisualStep::IsNotZero() {
    // Emitted without inputs, so values[0] is the new slot and the value to test lies below it, at
    // values[-1].
    static const TVisualStep step([](TVisualVar* values) { values[0].SetBoolean(VisualVarToDouble(values[-1]) != 0); });
    return step;
}

const TVisualStep& TVisualStep::ToDouble() {
    static const TVisualStep step([](TVisualVar* values) { values[0].SetDouble(VisualVarToDouble(values[0])); });
    return step;
}

const TVisualStep& TVisualStep::IntegerZero() {
    static const TVisualStep step([](TVisualVar* values) { values[0].SetInteger(0); });
    return step;
}

}  // namespace molvex

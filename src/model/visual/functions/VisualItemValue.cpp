#include "model/visual/functions/VisualItemValue.h"

#include "model/visual/Visual.h"
#include "model/visual/VisualGroup.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemValue::TVisualItemValue()
    : TVisualItem(u"Value", u"Returns the original value of the calculated field.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

bool TVisualItemValue::AddInput(THttpCommandStrings& output, TStringView) { return CheckInput(output, 0); }

void TVisualItemValue::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

bool TVisualItemValue::Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const {
    const TVisualField& field = Group()->Field();
    const auto index = static_cast<size_t>(field.Index);
    switch (field.Kind) {
        case TVisualKind::vkDouble:
            if (index < record.Doubles.size())
                values[0].SetDouble(record.Doubles[index]);
            else
                values[0].SetNull();
            break;
        case TVisualKind::vkString:
            if (index < record.Strings.size())
                values[0].SetText(record.Strings[index]);
            else
                values[0].SetNull();
            break;
        case TVisualKind::vkVariable:
            values[0].Assign(visual.GetVariable(field.Index));
            break;
        case TVisualKind::vkDimension:
        case TVisualKind::vkNone:
            values[0].SetNull();
            break;
    }
    return true;
}

}  // namespace molvex

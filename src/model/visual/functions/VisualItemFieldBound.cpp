/*
 * Ties a script function to one field by kind and index. The name in the input line is looked up
 * once in the owning visual, and the pair found is what is kept, shown and saved. Derived
 * functions pass their sums or totals to DoubleAt, which uses the index to pick the field's
 * element.
 */
#include "model/visual/functions/VisualItemFieldBound.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

bool TVisualItemFieldBound::AddInput(THttpCommandStrings& output, TStringView value) {
    if (!CheckInput(output, 1)) return false;
    TVisualKind kind = TVisualKind::vkNone;
    int32_t index = -1;
    // Without an owning visual the field counts as not found; the present binding stays until a
    // lookup succeeds.
    if (!Visual() || !Visual()->FindField(value, kind, index)) {
        output.Error(u"Field not found.");
        output.Value(u"Field", value);
        return false;
    }
    FField.SetField(kind, index);
    NextInput();
    return true;
}

void TVisualItemFieldBound::Compile(TVisualCompiler& compiler) const { compiler.EmitCall(*this, 0); }

double TVisualItemFieldBound::DoubleAt(std::span<const double> values) const {
    // A negative index must be caught before the cast, which would turn it into a huge one.
    if (FField.Kind != TVisualKind::vkDouble || FField.Index < 0) return 0;
    const auto index = static_cast<size_t>(FField.Index);
    // Index 3 with only 3 values gives 0.
    return index < values.size() ? values[index] : 0;
}

int32_t TVisualItemFieldBound::ShowItemVisual(TVisualPairs& pairs) const {
    return Visual() ? Visual()->ShowField(FField, u"ItemInput", pairs) : 0;
}

bool TVisualItemFieldBound::LoadFile(TFileReader& reader, int32_t) {
    TString kind;
    int32_t index = -1;
    if (!reader.ReadString(kind) || !reader.ReadInteger(index)) return false;
    // Kind and index come in the order SaveFile writes them, and the field is set only once both
    // were read.
    FField.SetField(TextToVisualKind(kind), index);
    return true;
}

void TVisualItemFieldBound::SaveFile(TFileWriter& writer) const {
    writer.WriteString(VisualKindToText(FField.Kind));
    writer.WriteInteger(FField.Index);
}

}  // namespace molvex

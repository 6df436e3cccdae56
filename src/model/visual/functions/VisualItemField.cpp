#include "model/visual/functions/VisualItemField.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemField::TVisualItemField()
    : TVisualItemOf(u"Field", u"Get the value of a field from the query.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

bool TVisualItemField::AddInput(THttpCommandStrings& output, TStringView value) {
    if (!CheckInput(output, 2)) return false;
    if (LastItemInput() == 0) {
        TVisualKind kind = TVisualKind::vkNone;
        int32_t index = -1;
        if (!Visual() || !Visual()->FindField(value, kind, index)) {
            output.Error(u"Field not found.");
            output.Value(u"Field", value);
            return false;
        }
        FField.SetField(kind, index);
    } else {
        FField.Format.assign(value);
    }
    NextInput();
    return true;
}

void TVisualItemField::Compile(TVisualCompiler& compiler) const {
    switch (FField.Kind) {
        case TVisualKind::vkDouble:
            compiler.Emit(TVisualOp::PushDouble, FField.Index);
            break;
        case TVisualKind::vkString:
            compiler.Emit(TVisualOp::PushString, FField.Index);
            break;
        case TVisualKind::vkVariable:
            compiler.Emit(TVisualOp::PushVariable, FField.Index);
            break;
        case TVisualKind::vkDimension:
            compiler.Emit(TVisualOp::PushItem, FField.Index, compiler.AddText(FField.Format));
            break;
        case TVisualKind::vkNone:
            compiler.Emit(TVisualOp::PushNull);
            break;
    }
}

int32_t TVisualItemField::ShowItemVisual(TVisualPairs& pairs) const {
    return Visual() ? Visual()->ShowField(FField, u"ItemInput", pairs) : 0;
}

bool TVisualItemField::LoadFile(TFileReader& reader, int32_t version) {
    TString kind;
    int32_t index = -1;
    if (!reader.ReadString(kind) || !reader.ReadInteger(index)) return false;
    FField.SetField(TextToVisualKind(kind), index);
    FField.Format.clear();
    return version <= 4 || reader.ReadString(FField.Format);
}

void TVisualItemField::SaveFile(TFileWriter& writer) const {
    writer.WriteString(VisualKindToText(FField.Kind));
    writer.WriteInteger(FField.Index);
    writer.WriteString(FField.Format);
}

}  // namespace molvex

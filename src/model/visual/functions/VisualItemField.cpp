/*
 * Puts the value of one field straight on the script's stack. Where the base emits a call, this
 * item emits a push operation chosen by the field's kind. The format comes from the second input
 * line or the file and is used only when a dimension field is compiled.
 */
#include "model/visual/functions/VisualItemField.h"

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemField::TVisualItemField()
    : TVisualItemOf(u"Field", u"Get the value of a field from the query.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

// The first line names the field, as for every function bound to one; the second is the format.
bool TVisualItemField::AddInput(THttpCommandStrings& output, TStringView value) {
    // The base stores the field and advances the input position, so the next line gets past this
    // test and is taken as the format.
    if (LastItemInput() == 0) return TVisualItemFieldBound::AddInput(output, value);
    if (!CheckInput(output, 2)) return false;
    FField.Format.assign(value);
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
            // An unbound field still pushes a value, so code compiled after it finds one there for
            // this kind too.
            compiler.Emit(TVisualOp::PushNull);
            break;
    }
}

bool TVisualItemField::LoadFile(TFileReader& reader, int32_t version) {
    if (!TVisualItemFieldBound::LoadFile(reader, version)) return false;
    FField.Format.clear();
    // Files up to version 4 hold no format; trying to read one there would consume the data that
    // follows.
    return version <= 4 || reader.ReadString(FField.Format);
}

void TVisualItemField::SaveFile(TFileWriter& writer) const {
    TVisualItemFieldBound::SaveFile(writer);
    writer.WriteString(FField.Format);
}

}  // namespace molvex

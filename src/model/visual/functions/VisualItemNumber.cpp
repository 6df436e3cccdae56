#include "model/visual/functions/VisualItemNumber.h"

#include <cmath>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemNumber::TVisualItemNumber() : TVisualItemOf(u"Number", u"Fixed number.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

bool TVisualItemNumber::AddInput(THttpCommandStrings& output, TStringView value) {
    if (!CheckInput(output, 1)) return false;
    double number = 0;
    if (!StrTryNumber(value, number)) {
        output.Error(u"Invalid number.");
        output.Value(u"Number", value);
        return false;
    }
    FDouble = number;
    NextInput();
    return true;
}

void TVisualItemNumber::Compile(TVisualCompiler& compiler) const { compiler.EmitNumber(FDouble); }

int32_t TVisualItemNumber::ShowItemVisual(TVisualPairs& pairs) const {
    pairs.emplace_back(u"ItemInput", FloatToStr(FDouble));
    return 1;
}

// A number its input line could not give, which would make the visual store a Double that is not
// finite, makes the file's visual unreadable.
bool TVisualItemNumber::LoadFile(TFileReader& reader, int32_t) {
    return reader.ReadDouble(FDouble) && std::isfinite(FDouble);
}

void TVisualItemNumber::SaveFile(TFileWriter& writer) const { writer.WriteDouble(FDouble); }

}  // namespace molvex

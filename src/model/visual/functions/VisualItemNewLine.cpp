/*
 * A line feed is compiled as a constant text, so the item runs no input and needs no Call.
 */
#include "model/visual/functions/VisualItemNewLine.h"

#include "model/visual/VisualProgram.h"

namespace molvex {

TVisualItemNewLine::TVisualItemNewLine()
    : TVisualItemOf(u"New Line", u"Returns a line feed char (#10).", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {});
}

void TVisualItemNewLine::Compile(TVisualCompiler& compiler) const { compiler.EmitText(u"\n"); }

}  // namespace molvex

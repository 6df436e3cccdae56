#pragma once

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"

namespace molvex {

TStringView VisualKindToText(TVisualKind kind);
// Exact, case-sensitive; any other text is vkNone.
TVisualKind TextToVisualKind(TStringView text);
TStringView VisualTargetToText(TVisualTarget target);
// The members All, Select, Step, Table and Tablecalculation, in this order, joined by ",".
TString VisualTargetsToText(TVisualTargetSet targets);
TStringList VisualTargetsToArray(TVisualTargetSet targets);

// The conversions every function applies to the values it receives: Null reads as 0, an empty
// text and true; a value of an unknown kind likewise.
double VisualVarToDouble(const TVisualVar& value);
TString VisualVarToText(const TVisualVar& value);
// The same into a text whose buffer is reused.
void VisualVarToText(const TVisualVar& value, TString& text);
bool VisualVarToBoolean(const TVisualVar& value);
bool VisualTextToBoolean(TStringView text);
TStringView VisualBooleanToText(bool value);
// A text read as a decimal number with "." as separator; 0 when it is none.
double VisualTextToDouble(TStringView text);

// The lines of a function's list as one text, each line followed by CR LF, as the visual section
// keeps them (StrSplitLines reads them back).
TString VisualLinesToText(const TStringList& lines);

}  // namespace molvex

#pragma once

#include "foundation/TypeAttribute.h"
#include "foundation/TypeString.h"

namespace molvex {

// The attribute text: each pair as "[name].[value]", the pairs joined by ",".
TString AttributeArrayToText(const TAttributeArray& attributes);
// Empties the list, then adds name=value for every entry of one or two parts (one part: empty
// value); other entries are skipped.
void AttributeTextToStrings(TStringView text, TStringList& lines);
// The value of the first entry of one or two parts whose name is the given one ignoring case;
// empty when there is none.
TString AttributeTextFind(TStringView text, TStringView name);

}  // namespace molvex

#pragma once

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"

namespace molvex {

// Turns the text form of a group's item tree ("Add(Field(Amount), 1)") into the ITEM, ITEMID and
// ITEMINPUT lines, and with addPosition ITEMX and ITEMY, that build it; literals on item inputs
// become Number and Text items, and every function gets a new id. The nested functions come
// before the function that uses them. With visualPrefix every name begins with "VISUAL". False
// with the message in error. A text of more functions than a group may hold, or nested deeper than
// its items may be, is "Visual too large." with that bound in bound; the reading stops there.
bool ParseVisualText(TStringView text, TStringList& lines, bool addPosition, bool visualPrefix, TString& error,
                     TVisualBound& bound);

}  // namespace molvex

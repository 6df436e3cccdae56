#pragma once

#include "foundation/TypeString.h"
#include "storage/TypeRowState.h"

namespace molvex {

class TIdentifier;

// The text of a tree axis node for a format: "All" for the node without an object, else the format
// of its object (the tree sum, or the dimension item of a tree item), which the caller looks up in
// its plan by the node's AxisObject.
TString FormatTreeAxisValue(const TTreeAxisValue& value, const TIdentifier* object, TStringView format, bool addName,
                            bool nameWhenEmpty);

}  // namespace molvex

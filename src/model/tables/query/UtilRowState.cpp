/*
 * Gives a tree axis node its text: "All" when there is no object to format, else the object's own
 * format.
 */
#include "model/tables/query/UtilRowState.h"

#include "command/Identifier.h"

namespace molvex {

TString FormatTreeAxisValue(const TTreeAxisValue& value, const TIdentifier* object, TStringView format, bool addName,
                            bool nameWhenEmpty) {
    if (value.AxisObject == kNoRowObject || object == nullptr) return u"All";
    return object->Format(format, addName, nameWhenEmpty);
}

}  // namespace molvex

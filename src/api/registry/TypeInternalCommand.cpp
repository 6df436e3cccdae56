/*
 * Gives the text name of a result field's type by casting it to the command declarations' field
 * kind and asking for that kind's text.
 */
#include "api/registry/TypeInternalCommand.h"

#include "foundation/TypeCommand.h"

namespace molvex {

// The cast in FieldTypeName goes by number alone, so an enumerator added or moved in just one enum
// must fail the build.
static_assert(static_cast<int>(TInternalFieldType::ftNone) == static_cast<int>(TFieldKind::fkNone) &&
              static_cast<int>(TInternalFieldType::ftBoolean) == static_cast<int>(TFieldKind::fkBoolean) &&
              static_cast<int>(TInternalFieldType::ftDouble) == static_cast<int>(TFieldKind::fkDouble) &&
              static_cast<int>(TInternalFieldType::ftInt64) == static_cast<int>(TFieldKind::fkInt64) &&
              static_cast<int>(TInternalFieldType::ftInteger) == static_cast<int>(TFieldKind::fkInteger) &&
              static_cast<int>(TInternalFieldType::ftString) == static_cast<int>(TFieldKind::fkString));

TString FieldTypeName(TInternalFieldType type) {
    // The declared kind's own text; a type outside the kinds has none.
    const TString text = FieldKindText(static_cast<TFieldKind>(type));
    // An empty text becomes "None", so a caller never gets an empty name.
    return text.empty() ? TString(u"None") : text;
}

}  // namespace molvex

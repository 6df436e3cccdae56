#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// The right a role or user has on an object. Read/write objects (dimensions, tables, texts) use
// None, Read and Write; run objects (scripts, calculations) use None and Run. Invalid comes only
// out of parsing and counts as no permission.
enum class TPermission { pmInvalid, pmNone, pmRead, pmWrite, pmRun };

// Turns a permission text of an object file into a value: ParseReadWritePermission for
// read/write objects, ParseRunPermission for run objects.
using TPermissionParser = TPermission (*)(TStringView text);

}  // namespace molvex

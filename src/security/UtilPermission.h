#pragma once

#include "foundation/TypeString.h"
#include "security/TypePermission.h"

namespace molvex {

class THttpCommandStrings;

// "Read", "Write", "Run"; "None" for anything else, pmInvalid included.
TString PermissionName(TPermission permission);
// Trimmed, any letter case: "Write", "Read", "None"; any other text is pmInvalid.
TPermission ParseReadWritePermission(TStringView text);
// Trimmed, any letter case: "Run", "None"; any other text is pmInvalid.
TPermission ParseRunPermission(TStringView text);
// The Permission parameter of the read/write permission setters: "Permission is empty.", or
// "Invalid permission." with Permission=.
bool ParsePermissionParameter(THttpCommandStrings& output, TStringView text, TPermission& permission);
// The same for the run permission setters (a blank text is empty too).
bool ParseRunPermissionParameter(THttpCommandStrings& output, TStringView text, TPermission& permission);

// The effective right is the higher of the role's and the user's permission.
bool HasReadPermission(TPermission rolePermission, TPermission userPermission);
bool HasWritePermission(TPermission rolePermission, TPermission userPermission);
bool HasRunPermission(TPermission rolePermission, TPermission userPermission);
// pmWrite, else pmRead, else pmNone.
TPermission MaxReadWritePermission(TPermission a, TPermission b);
// pmRun, else pmNone.
TPermission MaxRunPermission(TPermission a, TPermission b);
// The permission an object's records show for the role's and the user's permission.
TString ReadWritePermissionName(TPermission rolePermission, TPermission userPermission);
TString RunPermissionName(TPermission rolePermission, TPermission userPermission);

}  // namespace molvex

/*
 * Converts permissions between text and TPermission and combines the permission of a role with
 * that of a user, the stronger one winning. Read and write form one scale, where write includes
 * read; run is separate, with its own parser, maximum and name function. The parameter functions
 * wrap the parsers and report errors to the command's output, while the rest are pure functions of
 * their arguments.
 */
#include "security/UtilPermission.h"

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilEnumText.h"
#include "foundation/UtilString.h"

namespace molvex {

// pmNone and pmInvalid have no row in the table and are left to the default text "None", so the
// name does not tell them apart.
TString PermissionName(TPermission permission) {
    using P = TPermission;
    static const TEnumTextRow<P> texts[] = {{P::pmRead, u"Read"}, {P::pmWrite, u"Write"}, {P::pmRun, u"Run"}};
    return EnumText(permission, texts, u"None");
}

// "Run" is pmInvalid here, just as "Read" and "Write" are in ParseRunPermission.
TPermission ParseReadWritePermission(TStringView text) {
    if (StrSame(text, u"Write")) return TPermission::pmWrite;
    if (StrSame(text, u"Read")) return TPermission::pmRead;
    if (StrSame(text, u"None")) return TPermission::pmNone;
    return TPermission::pmInvalid;
}

namespace {

// The Permission parameter read by parse: "Permission is empty." when the caller finds the text
// empty, "Invalid permission." with Permission= for a text parse does not know.
bool ParsePermissionText(THttpCommandStrings& output, TStringView text, bool empty, TPermission (*parse)(TStringView),
                         TPermission& permission) {
    // The caller decides what counts as empty, and permission is left unchanged in that case; an
    // unknown text sets it to pmInvalid.
    if (empty) {
        output.Error(u"Permission is empty.");
        return false;
    }
    permission = parse(text);
    if (permission != TPermission::pmInvalid) return true;
    output.Error(u"Invalid permission.");
    output.Value(u"Permission", text);
    return false;
}

}  // namespace

bool ParsePermissionParameter(THttpCommandStrings& output, TStringView text, TPermission& permission) {
    return ParsePermissionText(output, text, text.empty(), ParseReadWritePermission, permission);
}

// Blanks alone count as empty here, whereas ParsePermissionParameter passes them to its parser and
// reports "Invalid permission."
bool ParseRunPermissionParameter(THttpCommandStrings& output, TStringView text, TPermission& permission) {
    return ParsePermissionText(output, text, StrTrimView(text).empty(), ParseRunPermission, permission);
}

TPermission ParseRunPermission(TStringView text) {
    if (StrSame(text, u"Run")) return TPermission::pmRun;
    if (StrSame(text, u"None")) return TPermission::pmNone;
    return TPermission::pmInvalid;
}

// Write on either side is enough: role None with user Write gives a maximum of Write, which is not
// None.
bool HasReadPermission(TPermission rolePermission, TPermission userPermission) {
    return MaxReadWritePermission(rolePermission, userPermission) != TPermission::pmNone;
}

bool HasWritePermission(TPermission rolePermission, TPermission userPermission) {
    return rolePermission == TPermission::pmWrite || userPermission == TPermission::pmWrite;
}

bool HasRunPermission(TPermission rolePermission, TPermission userPermission) {
    return rolePermission == TPermission::pmRun || userPermission == TPermission::pmRun;
}

// Write is tested before Read so that the stronger value wins. Any other value, pmRun and
// pmInvalid included, counts as None, so an invalid permission grants nothing.
TPermission MaxReadWritePermission(TPermission a, TPermission b) {
    if (a == TPermission::pmWrite || b == TPermission::pmWrite) return TPermission::pmWrite;
    if (a == TPermission::pmRead || b == TPermission::pmRead) return TPermission::pmRead;
    return TPermission::pmNone;
}

// Read and write do not imply run: Write with None gives None.
TPermission MaxRunPermission(TPermission a, TPermission b) {
    return a == TPermission::pmRun || b == TPermission::pmRun ? TPermission::pmRun : TPermission::pmNone;
}

// Names the combined permission, so role Read with user Write shows as "Write".
TString ReadWritePermissionName(TPermission rolePermission, TPermission userPermission) {
    return PermissionName(MaxReadWritePermission(rolePermission, userPermission));
}

TString RunPermissionName(TPermission rolePermission, TPermission userPermission) {
    return PermissionName(MaxRunPermission(rolePermission, userPermission));
}

}  // namespace molvex

#pragma once

#include "model/objects/PermissionedObject.h"

namespace molvex {

class TCommandAnswer;
class THttpCommandStrings;
class TUser;

// A named multi-line text of a database, which users read and write as far as their role's or
// their own entry (the higher of the two) allows; system administrators always may.
class TText : public TPermissionedObject {
public:
    using TPermissionedObject::TPermissionedObject;

    const TStringList& Lines() const { return FLines; }
    void SetLines(TStringList lines) { FLines = std::move(lines); }

    // The lines and the captions; not the name, the number or the permissions.
    void Assign(const TText& text);
    // pmWrite, pmRead or pmNone: the higher of the role's and the user's own entry.
    TPermission Permission(const TUser* user) const;
    // "Write", "Read" or "None" for the user.
    TString PermissionString(const TUser* user) const;
    // False with "No read permission." / "No write permission." and Text=<name>.
    bool CheckRead(const TUser* user, THttpCommandStrings& output) const;
    bool CheckWrite(const TUser* user, THttpCommandStrings& output) const;

    void WriteRecord(TCommandAnswer& command) const;
    void GetText(TCommandAnswer& answer) const;
    // The LINE values in input order, cut of trailing blanks and line breaks, become the lines.
    void SetText(const TStringList& values, THttpCommandStrings& output);

    // Texts/<number>.temp, and Texts/<number>.tdat when it exists.
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output);

private:
    TStringList FLines;
};

}  // namespace molvex

#pragma once

#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// A flag of users or roles with the descriptions of its create and its edit: a create declares the
// flag's default, an edit none, since an edit keeps a flag that is left out.
struct TFlagDeclaration {
    const char16_t* Name;
    const char16_t* Default;
    const char16_t* CreateDescription;
    const char16_t* EditDescription;
};

inline TParameterDeclaration FlagParameter(const TFlagDeclaration& flag, bool edit) {
    return SwitchParameter(flag.Name, edit ? nullptr : flag.Default,
                           edit ? flag.EditDescription : flag.CreateDescription);
}

// The start worksheet that users and roles carry.
inline TParameterDeclaration WorksheetParameter() {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(u"Worksheet", {PP::ppBrackets, PP::ppUnique},
                               u"Name/path of the start worksheet after logon.");
}

// Roles or users as the commands that work on several of them, or on their permissions, declare
// them: the parameter's name and description, and the description of the field that answers them.
struct THolderDeclaration {
    const char16_t* Name;
    const char16_t* ParameterDescription;
    const char16_t* FieldDescription;
};

// The roles or users a command works on: every line counts, each a comma list.
inline TParameterDeclaration HolderParameter(const THolderDeclaration& holder) {
    return ObjectListParameter(holder.Name, holder.ParameterDescription);
}

// The name of a new user or role (a create), or of the existing one an edit changes.
inline TParameterDeclaration AccountParameter(const char16_t* name, const char16_t* description, bool edit) {
    return CreatedOrEditedParameter(name, description, edit);
}

}  // namespace molvex

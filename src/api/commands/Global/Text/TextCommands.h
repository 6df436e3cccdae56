#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "database/Database.h"
#include "model/texts/TextList.h"

namespace molvex {

inline constexpr char16_t kTextParameterText[] = u"Name of the text ([Text]).";

// TEXT with the given properties, for the commands that name a new text, one existing text or
// a comma list of them.
inline TParameterDeclaration TextParameter(THttpCommandParameterPropertySet properties) {
    return StringParameterWith(u"Text", properties, kTextParameterText);
}

// The one existing text a command works on.
inline TParameterDeclaration ExistingTextParameter() { return ObjectParameter(u"Text", kTextParameterText); }

// The record of one text: "Show Text" declares it, the others answer with it.
inline std::vector<TFieldDeclaration> TextFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Text", FK::fkString, {}, u"Name of the text."}},
                           {{u"Lines", FK::fkInteger, {}, u"Number of lines of the text."},
                            {u"Permission", FK::fkString, {}, u"Text permissions of the actual user."}});
}

// A command that hands itself to one operation of the database's text list.
template <auto Operation>
void RunTextOperation(TDatabase& database, TDataCommand& command) {
    (database.Texts().*Operation)(command);
}

}  // namespace molvex

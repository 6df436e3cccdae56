#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "database/Database.h"
#include "model/scripts/ScriptList.h"

namespace molvex {

inline constexpr char16_t kScriptGroup[] = u"Global/Script";
inline constexpr char16_t kScriptParameterScript[] = u"Name of the script ([Script]).";
inline constexpr char16_t kScriptFieldScript[] = u"Name of the script.";
inline constexpr char16_t kScriptFieldLanguage[] = u"Language of the script: Basic or Pascal.";

// SCRIPT with the given properties, for the commands that name a new script, one existing script
// or a comma list of them.
inline TParameterDeclaration ScriptParameter(THttpCommandParameterPropertySet properties) {
    return StringParameterWith(u"Script", properties, kScriptParameterScript);
}

// The one existing script a command works on.
inline TParameterDeclaration ExistingScriptParameter() { return ObjectParameter(u"Script", kScriptParameterScript); }

// The record of one script: "Show Script" and "Show Scripts" declare it, the others answer with it.
inline std::vector<TFieldDeclaration> ScriptFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Script", FK::fkString, {}, kScriptFieldScript}},
                           {{u"Lines", FK::fkInteger, {}, u"Number of lines of the script."},
                            {u"Language", FK::fkString, {}, kScriptFieldLanguage},
                            {u"Permission", FK::fkString, {}, u"Script permissions of the actual user."}});
}

// A command that hands itself to one operation of the database's script list.
template <auto Operation>
void RunScriptOperation(TDatabase& database, TDataCommand& command) {
    (database.Scripts().*Operation)(command);
}

const TCommandDeclaration& ShowScriptDeclaration();

}  // namespace molvex

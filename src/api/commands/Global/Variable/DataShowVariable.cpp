#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"
#include "database/VariableList.h"

namespace molvex {

namespace {

// The variable's name, its ten captions and its value: the record of every command of the group
// that answers with a variable.
std::vector<TFieldDeclaration> VariableFields() {
    std::vector<TFieldDeclaration> fields = {{u"Variable", TFieldKind::fkString, {}, u"Name of the variable."}};
    for (size_t i = 0; i < std::size(kVariableCaptionNames); ++i)
        fields.push_back({kVariableCaptionNames[i], TFieldKind::fkString, {}, kVariableCaptionDescriptions[i]});
    fields.push_back({u"Value", TFieldKind::fkString, {}, u"Value of the variable."});
    return fields;
}

void RunShowVariable(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Variables().ShowVariable(command);
}

}  // namespace

const TCommandDeclaration& ShowVariableDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Variable",
        .Group = u"Global/Variable",
        .Id = u"16CA86D6-E921-47BA-A928-0ADB76FADCFC",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows a variable.",
        .Parameters = {{u"Variable",
                        THttpCommandParameterKind::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kVariableParameterVariable}},
        .Fields = VariableFields(),
        .Run = RunShowVariable,
    };
    return declaration;
}

}  // namespace molvex

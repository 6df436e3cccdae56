#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"

namespace molvex {

namespace {

// The variable's name, its ten captions and its value: the record of every command of the group
// that answers with a variable.
std::vector<TFieldDeclaration> VariableFields() {
    std::vector<TFieldDeclaration> fields = {{u"Variable", TFieldKind::fkString, {}, u"Name of the variable."}};
    AddCaptionFields(fields);
    fields.push_back({u"Value", TFieldKind::fkString, {}, u"Value of the variable."});
    return fields;
}

}  // namespace

const TCommandDeclaration& ShowVariableDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Variable", u"Global/Variable", u"16CA86D6-E921-47BA-A928-0ADB76FADCFC",
                        u"Shows a variable.", {VariableParameter()}, VariableFields(), OnVariables<RunShowVariable>);
    return declaration;
}

}  // namespace molvex

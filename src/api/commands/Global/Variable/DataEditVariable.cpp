#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"
#include "database/VariableList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> EditVariableParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = VariableCaptionParameters();
    parameters.push_back({u"Name",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppUnique},
                          nullptr,
                          nullptr,
                          u"New name of the variable ([Name])."});
    parameters.push_back({u"Variable",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                          nullptr,
                          nullptr,
                          kVariableParameterVariable});
    parameters.push_back(
        {u"Value", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kVariableParameterValue});
    return parameters;
}

void RunEditVariable(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Variables().EditVariable(command);
}

}  // namespace

const TCommandDeclaration& EditVariableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Variable",
        .Group = u"Global/Variable",
        .Id = u"87A840E9-C089-433D-9185-9919C11DBE2C",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a variable.",
        .Parameters = EditVariableParameters(),
        .FieldsOf = &ShowVariableDeclaration(),
        .Run = RunEditVariable,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"
#include "database/VariableList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> CreateVariableParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = VariableCaptionParameters();
    parameters.push_back({u"Variable",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                          nullptr,
                          nullptr,
                          kVariableParameterVariable});
    parameters.push_back(
        {u"Value", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kVariableParameterValue});
    return parameters;
}

void RunCreateVariable(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Variables().CreateVariable(command);
}

}  // namespace

const TCommandDeclaration& CreateVariableDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Create Variable",
        .Group = u"Global/Variable",
        .Id = u"FD548A1D-E4E3-43C3-99EC-75A2CDB31171",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Creates a variable.",
        .Parameters = CreateVariableParameters(),
        .FieldsOf = &ShowVariableDeclaration(),
        .Run = RunCreateVariable,
    };
    return declaration;
}

}  // namespace molvex

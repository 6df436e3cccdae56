#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"
#include "database/VariableList.h"

namespace molvex {

namespace {

void RunCopyVariable(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Variables().CopyVariable(command);
}

}  // namespace

const TCommandDeclaration& CopyVariableDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Copy Variable",
        .Group = u"Global/Variable",
        .Id = u"A2EA0624-8AB1-4514-A08C-8488C807BB23",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a variable.",
        .Parameters = {{u"Variable",
                        PK::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kVariableParameterVariable},
                       {u"Copy",
                        PK::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                        nullptr,
                        nullptr,
                        u"Name of the copy ([Copy])."}},
        .FieldsOf = &ShowVariableDeclaration(),
        .Run = RunCopyVariable,
    };
    return declaration;
}

}  // namespace molvex

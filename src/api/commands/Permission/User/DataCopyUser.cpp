#include "api/commands/Permission/User/UserCommands.h"
#include "database/Database.h"
#include "security/UserList.h"

namespace molvex {

namespace {

void RunCopyUser(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Users().CopyUser(command);
}

}  // namespace

const TCommandDeclaration& CopyUserDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Copy User",
        .Group = u"Permission/User",
        .Id = u"2EDE25DB-BE03-4F7C-B511-32D29C53AB58",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckSystem,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Copies a user.",
        .Parameters = {{u"Copy",
                        PK::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                        nullptr,
                        nullptr,
                        u"Name of the copy ([Copy])."},
                       {u"Password", PK::pkString, {PP::ppUnique}, nullptr, nullptr, kUserParameterPassword},
                       UserParameter()},
        .FieldsOf = &ShowUserDeclaration(),
        .Run = RunCopyUser,
    };
    return declaration;
}

}  // namespace molvex

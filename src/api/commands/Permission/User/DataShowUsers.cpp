#include "api/commands/Permission/User/UserCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

void RunShowUsers(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Users().ShowUsers(command);
}

}  // namespace

const TCommandDeclaration& ShowUsersDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Users",
        .Group = u"Permission/User",
        .Id = u"9A0EA023-2344-4471-9FE0-33A61B9461CB",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the users.",
        .Parameters = {{u"Find",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Value to search for in name and captions."},
                       {u"MaxRecords",
                        PK::pkInteger,
                        {PP::ppUnique},
                        u"500000",
                        nullptr,
                        u"Maximum number of records to be returned. The default value is 500000."},
                       {u"Sort",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [User]/[Name], "
                        u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                        u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                        u"[Caption1].[Ascending]"}},
        .FieldsOf = &ShowUserDeclaration(),
        .Run = RunShowUsers,
    };
    return declaration;
}

}  // namespace molvex

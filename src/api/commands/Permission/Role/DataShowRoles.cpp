#include "api/commands/Permission/Role/RoleCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

void RunShowRoles(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Roles().ShowRoles(command);
}

}  // namespace

const TCommandDeclaration& ShowRolesDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Roles",
        .Group = u"Permission/Role",
        .Id = u"74470D62-946A-408B-A4EA-05A8649448D8",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Shows the roles.",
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
                        u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Role]/[Name], "
                        u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                        u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                        u"[Caption1].[Ascending]"}},
        .FieldsOf = &ShowRoleDeclaration(),
        .Run = RunShowRoles,
    };
    return declaration;
}

}  // namespace molvex

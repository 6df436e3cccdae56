#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

void RunShowVariables(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Variables().ShowVariables(command);
}

}  // namespace

const TCommandDeclaration& ShowVariablesDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Variables",
        .Group = u"Global/Variable",
        .Id = u"4D5F01E4-2825-447A-A229-18A4E26B4627",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the variables.",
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
                        u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
                        u"[Variable]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
                        u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
                        u"(Desc), e.g. [Caption1].[Ascending]"}},
        .FieldsOf = &ShowVariableDeclaration(),
        .Run = RunShowVariables,
    };
    return declaration;
}

}  // namespace molvex

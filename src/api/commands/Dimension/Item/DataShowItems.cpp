#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

void RunShowItems(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowItems(command);
}

}  // namespace

const TCommandDeclaration& ShowItemsDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Items",
        .Group = u"Dimension/Item",
        .Id = u"DE7B6FA4-A379-448A-8C27-9716BC235634",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Show the items of a dimension.",
        .Parameters = {ItemDimensionParameter(),
                       {u"Find",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Value to search for in name and captions."},
                       {u"MaxRecords", PK::pkInteger, {PP::ppUnique}, u"500000", nullptr, kItemParameterMaxRecords},
                       {u"Sort",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Item]/[Name], "
                        u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                        u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                        u"[Caption1].[Ascending]"},
                       {u"StartRecord",
                        PK::pkInteger,
                        {PP::ppUnique},
                        u"0",
                        nullptr,
                        u"Record number where the output should start. The default value is '0', which means no start "
                        u"record. This is useful when a large number of records should be shown in multiple parts."}},
        .Fields = ItemFields(),
        .Run = RunShowItems,
    };
    return declaration;
}

}  // namespace molvex

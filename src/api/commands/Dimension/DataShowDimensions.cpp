#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"

namespace molvex {

namespace {

const TStringList kDimensionGroups = {u"All", u"Date", u"Time", u"DateTime", u"Custom"};

void RunShowDimensions(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowDimensions(command);
}

}  // namespace

const TCommandDeclaration& ShowDimensionsDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Dimensions",
        .Group = u"Dimension",
        .Id = u"17512FF2-9FF1-4B9C-927C-2ABA4594617A",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the dimensions.",
        .Parameters = {{u"Find",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Value to search for in name and captions."},
                       {u"Group",
                        PK::pkString,
                        {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                        u"All",
                        &kDimensionGroups,
                        u"Group of the dimension (long and short): All (A), Date (D), Time (T), DateTime (DT) or "
                        u"Custom (C). The default value is 'All'."},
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
                        u"[Dimension]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
                        u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
                        u"(Desc), e.g. [Caption1].[Ascending]"}},
        .FieldsOf = &ShowDimensionDeclaration(),
        .Run = RunShowDimensions,
    };
    return declaration;
}

}  // namespace molvex

#include "api/commands/Dimension/Item/ItemCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunShowConversionItem(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().ShowConversionItem(command);
}

}  // namespace

const TCommandDeclaration& ShowConversionItemDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Show Conversion Item",
        .Group = u"Dimension/Item",
        .Id = u"FEFA652A-57BA-4CF9-ADEC-B2A1846CA095",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the conversion item.",
        .Parameters = {{u"Conversion",
                        THttpCommandParameterKind::pkString,
                        {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Name of the conversion dimension ([Dimension]). For example item '2022-10-05' of the day "
                        u"dimension will be converted to '2022-10' of the month dimension."},
                       DimensionParameter(),
                       ItemParameter()},
        .FieldsOf = &ShowItemDeclaration(),
        .Run = RunShowConversionItem,
    };
    return declaration;
}

}  // namespace molvex

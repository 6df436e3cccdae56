#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

void RunCleanDimension(TDataCommand& command) {
    if (TDatabase* database = DatabaseOf(command)) database->Dimensions().CleanDimension(command);
}

}  // namespace

const TCommandDeclaration& CleanDimensionDeclaration() {
    using N = THttpCommandNeeded;
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Clean Dimension",
        .Group = u"Dimension",
        .Id = u"D8AF80C4-7F1F-4C30-9340-C4D510EEC9F6",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Deletes items that are not used in any table.",
        .Parameters = {{u"Contains",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Deletes unused items that contain the value."},
                       DimensionListParameter(),
                       {u"Skip",
                        PK::pkString,
                        {PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        u"Deletes unused items that do not contain the value."}},
        .Run = RunCleanDimension,
    };
    return declaration;
}

}  // namespace molvex

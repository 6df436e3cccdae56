#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> EditDimensionParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = DimensionCaptionParameters();
    parameters.push_back(DimensionParameter());
    parameters.push_back({u"Name",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppUnique},
                          nullptr,
                          nullptr,
                          u"New name of the dimension ([Name])."});
    parameters.push_back(
        {u"StandardAttribute", PK::pkString, {}, nullptr, nullptr, kDimensionParameterStandardAttribute});
    return parameters;
}

}  // namespace

const TCommandDeclaration& EditDimensionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Dimension",
        .Group = u"Dimension",
        .Id = u"C0EA0049-7E48-41B3-9EC6-5C2CA1F04892",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Description = u"Edits a dimension.",
        .Parameters = EditDimensionParameters(),
        .FieldsOf = &ShowDimensionDeclaration(),
        .RunDatabase = Forward<&TDatabase::Dimensions, &TDimensionList::EditDimension>,
    };
    return declaration;
}

}  // namespace molvex

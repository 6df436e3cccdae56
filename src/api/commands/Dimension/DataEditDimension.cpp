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
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Dimension", u"Dimension", u"C0EA0049-7E48-41B3-9EC6-5C2CA1F04892",
                         u"Edits a dimension.", EditDimensionParameters(), &ShowDimensionDeclaration(),
                         Forward<&TDatabase::Dimensions, &TDimensionList::EditDimension>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

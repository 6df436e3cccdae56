#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

std::vector<TParameterDeclaration> CreateDimensionParameters() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters = DimensionCaptionParameters();
    parameters.push_back({u"Dimension",
                          PK::pkString,
                          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                          nullptr,
                          nullptr,
                          kDimensionParameterDimension});
    parameters.push_back(
        {u"StandardAttribute", PK::pkString, {}, nullptr, nullptr, kDimensionParameterStandardAttribute});
    return parameters;
}

}  // namespace

const TCommandDeclaration& CreateDimensionDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Create Dimension", u"Dimension", u"4D442122-8434-4E34-9726-6C38314902A8",
                         u"Creates a dimension.", CreateDimensionParameters(), &ShowDimensionDeclaration(),
                         Forward<&TDatabase::Dimensions, &TDimensionList::CreateDimension>, kAdminCommandNeeded);
    return declaration;
}

}  // namespace molvex

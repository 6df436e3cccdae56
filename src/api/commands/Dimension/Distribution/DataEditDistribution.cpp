#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

const TCommandDeclaration& EditDistributionDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Distribution",
        .Group = kDistributionGroup,
        .Id = u"F65E7A1B-7BB4-4851-8E4F-84B47C2F6B5D",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Edits a distribution.",
        .Parameters =
            [] {
                using PP = THttpCommandParameterProperty;
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.insert(parameters.end(), {DimensionParameter(),
                                                     DistributionParameter(),
                                                     {u"Name",
                                                      THttpCommandParameterKind::pkString,
                                                      {PP::ppBrackets, PP::ppUnique},
                                                      nullptr,
                                                      nullptr,
                                                      u"New name of the distribution ([Name])."}});
                return parameters;
            }(),
        .FieldsOf = &ShowDistributionDeclaration(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daWrite, &TDimension::Distributions,
                                        &TDistributionList::EditDistribution>,
    };
    return declaration;
}

}  // namespace molvex

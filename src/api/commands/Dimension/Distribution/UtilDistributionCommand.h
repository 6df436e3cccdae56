#pragma once

#include "api/commands/Dimension/Distribution/DistributionCommands.h"

namespace molvex {

// "Create Distribution Item" and "Edit Distribution Item": the dimension, the distribution and the
// item with its factor; each states its name, id, text and the distribution's operation. Each
// operation is one command's, so the declaration is made once per operation, on the first call.
template <auto Operation>
const TCommandDeclaration& DistributionItemDeclaration(const char16_t* name, const char16_t* id,
                                                       const char16_t* description) {
    static const TCommandDeclaration declaration = WriteDeclaration(
        name, kDistributionGroup, id, description,
        {DimensionParameter(), DistributionParameter(), DistributionItemParameter(kDistributionParameterItemFactor)},
        OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Distributions, Operation>);
    return declaration;
}

}  // namespace molvex

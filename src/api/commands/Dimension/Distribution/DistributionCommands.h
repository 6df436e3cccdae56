#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/registry/CommandDeclaration.h"
#include "database/Database.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/formulas/Distribution.h"
#include "model/formulas/DistributionList.h"

namespace molvex {

inline constexpr char16_t kDistributionGroup[] = u"Dimension/Distribution";
inline constexpr char16_t kDistributionKeyword[] = u"Distribution";
inline constexpr char16_t kDistributionParameterItemFactor[] = u"Item name and factor ([Item].[Factor]).";

// The distribution a command works on: an existing one, found by its name in any case; a new
// name, kept as written; or the names of the commands that take a list of them.
inline TParameterDeclaration DistributionParameter() {
    return ObjectParameter(kDistributionKeyword, kParameterDistribution);
}

inline TParameterDeclaration DistributionNameParameter() {
    return ObjectNameParameter(kDistributionKeyword, kParameterDistribution);
}

inline TParameterDeclaration DistributionListParameter() {
    return ObjectListParameter(kDistributionKeyword, kParameterDistribution);
}

// The Item lines of the item commands: [item].[factor] entries, or item names.
inline TParameterDeclaration DistributionItemParameter(const char16_t* description) {
    return ObjectListParameter(u"Item", description);
}

inline TParameterDeclaration DistributionDateOffsetParameter() { return DateOffsetParameter(); }

// The distribution record: name, captions and the number of entries.
inline std::vector<TFieldDeclaration> DistributionFields() {
    return CaptionedFields({{u"Distribution", TFieldKind::fkString, {}, u"Name of the distribution."}},
                           {{u"Items", TFieldKind::fkInteger, {}, u"Number of distribution items."}});
}

}  // namespace molvex

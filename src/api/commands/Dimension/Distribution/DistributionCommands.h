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
inline constexpr char16_t kDistributionParameterDistribution[] =
    u"Name of the distribution ([Distribution]). A distribution contains items of a dimension. Each item has a "
    u"factor. The factor is used to distribute values over the items.";
inline constexpr char16_t kDistributionParameterItemFactor[] = u"Item name and factor ([Item].[Factor]).";
inline constexpr char16_t kDistributionParameterDateOffset[] =
    u"Moves the date dimension items by the offset. The default value is '0'. For example the month '2022-02' with "
    u"an offset of 5 becomes '2022-07'.";

// The distribution a command works on: an existing one, found by its name in any case; a new
// name, kept as written; or the names of the commands that take a list of them.
inline TParameterDeclaration DistributionParameter() {
    return ObjectParameter(kDistributionKeyword, kDistributionParameterDistribution);
}

inline TParameterDeclaration DistributionNameParameter() {
    return ObjectNameParameter(kDistributionKeyword, kDistributionParameterDistribution);
}

inline TParameterDeclaration DistributionListParameter() {
    return ObjectListParameter(kDistributionKeyword, kDistributionParameterDistribution);
}

// The Item lines of the item commands: [item].[factor] entries, or item names.
inline TParameterDeclaration DistributionItemParameter(const char16_t* description) {
    return ObjectListParameter(u"Item", description);
}

inline TParameterDeclaration DistributionDateOffsetParameter() {
    return {u"DateOffset", THttpCommandParameterKind::pkInteger, {THttpCommandParameterProperty::ppUnique}, u"0",
            nullptr,       kDistributionParameterDateOffset};
}

// The distribution record: name, captions and the number of entries.
inline std::vector<TFieldDeclaration> DistributionFields() {
    std::vector<TFieldDeclaration> fields = {{u"Distribution", TFieldKind::fkString, {}, u"Name of the distribution."}};
    AddCaptionFields(fields);
    fields.push_back({u"Items", TFieldKind::fkInteger, {}, u"Number of distribution items."});
    return fields;
}

}  // namespace molvex

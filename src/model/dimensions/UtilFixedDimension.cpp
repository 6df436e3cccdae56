#include "model/dimensions/UtilFixedDimension.h"

#include <limits>

#include "foundation/DataCommand.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

bool CheckMaxItems(TDataCommand& command, const TDimension& dimension) {
    constexpr int32_t kMaxItems = std::numeric_limits<int32_t>::max();
    if (dimension.Items().Count() < static_cast<size_t>(kMaxItems)) return true;
    command.Output().Error(u"Too many items in dimension.");
    command.Output().Value(u"Dimension", dimension.Name());
    command.Output().Value(u"MaxItems", kMaxItems);
    return false;
}

bool ParseDimensionGroup(TDataCommand& command, TStringView text, TDimensionGroupFilter& filter) {
    using F = TDimensionGroupFilter;
    if (text == u"ALL" || text == u"A") {
        filter = F::gfAll;
    } else if (text == u"DATE" || text == u"D") {
        filter = F::gfDate;
    } else if (text == u"TIME" || text == u"T") {
        filter = F::gfTime;
    } else if (text == u"DATETIME" || text == u"DT") {
        filter = F::gfDateTime;
    } else if (text == u"CUSTOM" || text == u"C") {
        filter = F::gfCustom;
    } else {
        command.Output().Error(u"Invalid group.");
        command.Output().Value(u"Group", text);
        return false;
    }
    return true;
}

bool DimensionGroupAccepts(TDimensionGroupFilter filter, TDimensionGroup group) {
    using F = TDimensionGroupFilter;
    using G = TDimensionGroup;
    switch (filter) {
        case F::gfAll:
            return true;
        case F::gfDate:
            return group == G::dgDate;
        case F::gfTime:
            return group == G::dgTime;
        case F::gfDateTime:
            return group == G::dgDate || group == G::dgTime;
        case F::gfCustom:
            return group == G::dgCustom;
    }
    return false;
}

}  // namespace molvex

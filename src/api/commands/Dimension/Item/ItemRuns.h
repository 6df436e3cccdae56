#pragma once

#include <cstdint>
#include <optional>

#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "command/DataCommand.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

// The runs of the commands that change items ("Delete Item", "Delete Item Attribute", "Set Item
// Attribute"): the Item lines and, where the command declares them, the Attribute lines bound; the
// items changed answered as Records. They differ in the change and the guard of the run.
using TItemChange = std::optional<int32_t> (TItemList::*)(const TItemChangeOptions&, THttpCommandStrings&);

inline void RunItemChange(TDimension& dimension, TDataCommand& command, TStringView guard, TItemChange change,
                          bool attributes) {
    command.Guarded(guard, [&] {
        TItemChangeOptions options{.Items = command.Texts(u"Item")};
        if (attributes) options.Attributes = command.Texts(u"Attribute");
        AnswerRecords(command, (dimension.Items().*change)(options, command.Output()));
    });
}

}  // namespace molvex

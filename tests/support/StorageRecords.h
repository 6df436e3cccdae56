/*
 * Turns a table into one line of text that a test can compare, resolving each key's item numbers
 * to names through the table's dimensions while the storage is walked.
 */
#pragma once

#include <string>

#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/query/LevelDimensions.h"

namespace molvex::test {

// Every record of a table in key order, joined by "|": its item names joined by ":", "=", then its
// Doubles and Strings joined by "/".
inline std::string StorageRecords(TTableStorage& storage, const TDimensionList& dimensions) {
    const TLevelDimensions levels(storage, dimensions);
    std::string text;
    // The first callback accepts whatever it is asked, so the walk leaves nothing out.
    storage.Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t record) {
                     // Items North and Jan with the Double 1.5 and the String ok give
                     // North:Jan=1.5/ok.
                     std::string row;
                     // FindItem's result is dereferenced at once, so each key must name an item
                     // its dimension holds.
                     for (int32_t level = 0; level < storage.DimensionsCount(); ++level)
                         row += (level ? ":" : "") +
                                StrToUtf8(levels.Dimension(level)->Items().FindItem(items[level])->Name());
                     for (int32_t field = 0; field < storage.DoublesCount(); ++field)
                         row += (field ? "/" : "=") + StrToUtf8(FloatToStr(storage.DoubleValue(record, field)));
                     for (int32_t field = 0; field < storage.StringsCount(); ++field)
                         row += "/" + StrToUtf8(storage.StringValue(record, field));
                     text += (text.empty() ? "" : "|") + row;
                 });
    return text;
}

}  // namespace molvex::test

/*
 * Turns filter texts into conditions that a storage can check record by record without looking at
 * names again. AddField splits a text into three-part entries, resolves field, compare and value
 * in that order, and appends each finished condition to the filter. A condition on a dimension is
 * reduced to the numbers of the matching items, so their names are compared here and not per
 * record.
 */
#include "model/tables/query/FieldsFilterParser.h"

#include <algorithm>

#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/Storage.h"
#include "storage/StorageFieldsFilter.h"

namespace molvex {

namespace {

struct TCompareKeyword {
    const char16_t* Keyword;
    TCompare Compare;
};

// A long keyword and its short forms map to the same compare. ParseCompare takes the first entry
// that equals the text, so the order matters only if a keyword stood here twice.
constexpr TCompareKeyword kCompareKeywords[] = {
    {u"Contains", TCompare::cpContains},
    {u"CO", TCompare::cpContains},
    {u"Ends", TCompare::cpEnds},
    {u"EN", TCompare::cpEnds},
    {u"Equal", TCompare::cpEqual},
    {u"EQ", TCompare::cpEqual},
    {u"Greater", TCompare::cpGreater},
    {u"GR", TCompare::cpGreater},
    {u"GreaterEqual", TCompare::cpGreaterEqual},
    {u"GE", TCompare::cpGreaterEqual},
    {u"Less", TCompare::cpLess},
    {u"LS", TCompare::cpLess},
    {u"LessEqual", TCompare::cpLessEqual},
    {u"LE", TCompare::cpLessEqual},
    {u"NotContains", TCompare::cpNotContains},
    {u"NC", TCompare::cpNotContains},
    {u"Starts", TCompare::cpStarts},
    {u"ST", TCompare::cpStarts},
    {u"Unequal", TCompare::cpUnequal},
    {u"NotEqual", TCompare::cpUnequal},
    {u"UE", TCompare::cpUnequal},
    {u"NE", TCompare::cpUnequal},
};

}  // namespace

bool TFieldsFilterParser::ParseCompare(TStringView text, TCompare& compare) {
    for (const TCompareKeyword& entry : kCompareKeywords) {
        if (StrSame(text, entry.Keyword)) {
            compare = entry.Compare;
            return true;
        }
    }
    return false;
}

bool TFieldsFilterParser::AddField(TStringView text, THttpCommandStrings& output) {
    const TStorage& storage = FDimensions.Storage();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.size() != 3) {
            output.Error(u"Invalid filter field.");
            return false;
        }
        TFieldFilter condition;
        // The first kind that knows the name wins: a Double field that shares its name with a
        // level's dimension is not reached. A negative index means not found and passes the name
        // on to the next kind.
        condition.Index = FDimensions.FindDimension(parts[0]);
        if (condition.Index >= 0) {
            condition.Kind = TStorageFieldKind::fkDimension;
        } else if ((condition.Index = storage.FindDouble(parts[0])) >= 0) {
            condition.Kind = TStorageFieldKind::fkDouble;
        } else if ((condition.Index = storage.FindString(parts[0])) >= 0) {
            condition.Kind = TStorageFieldKind::fkString;
        } else {
            output.Error(u"Invalid field.");
            output.Value(u"Field", parts[0]);
            return false;
        }
        if (!ParseCompare(parts[1], condition.Compare)) {
            output.Error(u"Invalid compare.");
            output.Value(u"Compare", parts[1]);
            return false;
        }
        // Only a Double field needs a value that parses as a number; for a dimension or a String
        // field the text is taken as it stands.
        if (condition.Kind == TStorageFieldKind::fkDouble) {
            if (!StrTryNumber(parts[2], condition.DoubleValue)) {
                output.Error(u"Invalid value.");
                output.Value(u"Value", parts[2]);
                return false;
            }
        } else {
            condition.StringValue = parts[2];
        }
        if (condition.Kind == TStorageFieldKind::fkDimension) {
            // The items whose names meet the condition, once for the whole walk, in number order.
            const TDimension* dimension = FDimensions.Dimension(condition.Index);
            const TItemList& items = dimension->Items();
            for (size_t index = 0; index < items.Count(); ++index) {
                const TIdentifier& item = items[index];
                if (TStorageFieldsFilter::CheckText(condition.Compare, item.Name(), condition.StringValue))
                    condition.Items.push_back(item.Number());
            }
            // For items North 3, South 1 and East 2, the compare Ends with the value "th" collects
            // 3 and 1, which become 1 and 3 here. If no name matches, the list stays empty and the
            // condition is still added.
            std::sort(condition.Items.begin(), condition.Items.end());
        }
        // Added only once it is complete, so a failing entry leaves no half-filled condition in
        // the filter.
        FFilter.Add(std::move(condition));
    }
    return true;
}

}  // namespace molvex

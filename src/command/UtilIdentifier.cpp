/*
 * Keeps arrays of object pointers in number order and re-sorts them by a chosen key. Insertion and
 * lookup share one binary search, so both need an array already sorted by number.
 * IdentifierParseSort turns a command's sort text into a key and a direction, which
 * IdentifierSortArray applies through IdentifierCompare. Sorting by another key or downwards can
 * break the number order, after which the two search functions no longer work on that array.
 */
#include "command/UtilIdentifier.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

auto ByNumber = [](const TIdentifier* a, int32_t number) { return a->Number() < number; };

}  // namespace

bool IdentifierExists(int32_t number, const TIdentifierArray& identifiers) {
    auto it = std::lower_bound(identifiers.begin(), identifiers.end(), number, ByNumber);
    // lower_bound stops at the first number that is not smaller, which may be a larger one or the
    // end: in 3, 7, 9 a search for 8 stops at 9.
    return it != identifiers.end() && (*it)->Number() == number;
}

bool IdentifierInsert(TIdentifier* identifier, TIdentifierArray& identifiers) {
    auto it = std::lower_bound(identifiers.begin(), identifiers.end(), identifier->Number(), ByNumber);
    if (it != identifiers.end() && (*it)->Number() == identifier->Number()) return false;
    identifiers.insert(it, identifier);
    return true;
}

int IdentifierCompare(const TIdentifier& a, const TIdentifier& b, TIdentifierSort sort) {
    switch (sort) {
        case TIdentifierSort::isNone:
            return 0;
        case TIdentifierSort::isName:
            return StrCompareText(a.Name(), b.Name());
        case TIdentifierSort::isNumber:
            // Compared rather than subtracted, because the difference of two large numbers of
            // opposite sign can overflow.
            return a.Number() < b.Number() ? -1 : (a.Number() > b.Number() ? 1 : 0);
        case TIdentifierSort::isSort:
            return a.Sort() < b.Sort() ? -1 : (a.Sort() > b.Sort() ? 1 : 0);
        default: {
            // Every key without a case of its own is taken as a caption, counted from isCaption1
            // at index 0, so a new key that is no caption needs its own case.
            const size_t i = static_cast<size_t>(sort) - static_cast<size_t>(TIdentifierSort::isCaption1);
            return StrCompareText(a.Caption(i), b.Caption(i));
        }
    }
}

void IdentifierSortArray(TIdentifierSort sort, TIdentifierOrder order, TIdentifierArray& identifiers) {
    if (sort == TIdentifierSort::isNone) return;
    const int factor = order == TIdentifierOrder::ioAscending ? 1 : -1;
    // The factor -1 reverses the result, while equal objects stay at 0 in both directions, as
    // std::sort requires. Their order among themselves is unspecified.
    std::sort(identifiers.begin(), identifiers.end(),
              [&](const TIdentifier* a, const TIdentifier* b) { return IdentifierCompare(*a, *b, sort) * factor < 0; });
}

bool IdentifierParseSort(THttpCommandStrings& output, TStringView keyName, TStringView text, TIdentifierSort& sort,
                         TIdentifierOrder& order) {
    // The results are set before anything is checked, so a refused text changes them too: NUMBER
    // with an unknown order returns false with sort already at isNumber.
    sort = TIdentifierSort::isName;
    order = TIdentifierOrder::ioAscending;
    const TString key = StrUpper(keyName);
    TStringArray parts;
    ParseSplitPoint(text, parts);
    if (parts.size() == 1) parts.push_back(u"ASC");
    if (parts.size() != 2) {
        output.Error(u"Invalid sort.");
        output.Value(u"Sort", text);
        return false;
    }
    const TString& k = parts[0];
    if (k == u"NUMBER") {
        sort = TIdentifierSort::isNumber;
    } else if (k == u"NAME" || k == key) {
        sort = TIdentifierSort::isName;
    } else {
        bool found = false;
        for (int i = 1; i <= 10 && !found; ++i) {
            if (k == u"CAPTION" + IntToStr(i) || k == u"CAP" + IntToStr(i)) {
                // CAPTION3 and CAP3 both give isCaption1 + 2, which relies on the ten caption keys
                // having consecutive values.
                sort = static_cast<TIdentifierSort>(static_cast<int>(TIdentifierSort::isCaption1) + i - 1);
                found = true;
            }
        }
        if (!found) {
            output.Error(u"Invalid sort.");
            output.Value(u"Sort", k);
            return false;
        }
    }
    const TString& o = parts[1];
    if (o == u"ASCENDING" || o == u"ASC" || o == u"A") {
        order = TIdentifierOrder::ioAscending;
    } else if (o == u"DESCENDING" || o == u"DESC" || o == u"D") {
        order = TIdentifierOrder::ioDescending;
    } else {
        output.Error(u"Invalid order.");
        output.Value(u"Order", o);
        return false;
    }
    return true;
}

}  // namespace molvex

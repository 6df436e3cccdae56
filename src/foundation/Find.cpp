/*
 * Prepares a search pattern once and then tests many texts against it. SetFind strips the "%"
 * signs and settles the kind of match, so Check needs only one comparison for each text.
 */
#include "foundation/Find.h"

#include "foundation/UtilString.h"

namespace molvex {

void TFind::SetFind(TStringView pattern) {
    FFind = StrUpper(pattern);
    FKind = TFindKind::fiContains;
    const size_t n = FFind.size();
    // A lone "%" has to skip this branch, where n - 2 would wrap around; the next one empties it
    // and it ends as fiNone, as "%%" does.
    if (n > 1 && FFind.front() == u'%' && FFind.back() == u'%') {
        FFind = FFind.substr(1, n - 2);
    } else if (n > 0 && FFind.back() == u'%') {
        FFind.pop_back();
        FKind = TFindKind::fiStarts;
    } else if (n > 0 && FFind.front() == u'%') {
        FFind.erase(0, 1);
        FKind = TFindKind::fiEnds;
    }
    if (FFind.empty()) FKind = TFindKind::fiNone;
}

bool TFind::Check(TStringView text) const {
    if (FKind == TFindKind::fiNone) return true;
    if (text.empty()) return false;
    const TString upper = StrUpper(text);
    switch (FKind) {
        case TFindKind::fiContains:
            return upper.find(FFind) != TString::npos;
        case TFindKind::fiStarts:
            return upper.starts_with(FFind);
        case TFindKind::fiEnds:
            return upper.ends_with(FFind);
        case TFindKind::fiNone:
            break;
    }
    return true;
}

}  // namespace molvex

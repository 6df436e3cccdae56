#include "model/tables/UtilTableText.h"

namespace molvex {

TString TableTextString(TStringView value) {
    TString text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c == u'\t') {
            text += u"&#9;";
        } else if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') {
            text += u"&#10;";
            ++i;
        } else if (c == u'\n') {
            text += u"&#10;";
        } else if (c == u'\r') {
            text += u"&#13;";
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace molvex

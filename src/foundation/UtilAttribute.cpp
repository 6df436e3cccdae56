/*
 * Writes attributes as [name].[value] entries joined by commas, and reads such text through
 * ParseSplitList, either into name=value lines or to look up the value of one name.
 */
#include "foundation/UtilAttribute.h"

#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

TString AttributeArrayToText(const TAttributeArray& attributes) {
    TString text;
    for (const TAttribute& attribute : attributes) {
        if (!text.empty()) text += u',';
        text += u'[' + attribute.Name + u"].[" + attribute.Value + u']';
    }
    return text;
}

void AttributeTextToStrings(TStringView text, TStringList& lines) {
    lines.clear();
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& entry : entries) {
        // A lone name still gives a line ending in an equals sign; entries of three or more parts
        // are left out.
        if (entry.size() == 1) {
            lines.push_back(entry[0] + u'=');
        } else if (entry.size() == 2) {
            lines.push_back(entry[0] + u'=' + entry[1]);
        }
    }
}

TString AttributeTextFind(TStringView text, TStringView name) {
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& entry : entries) {
        // The first matching entry decides, even when it has no value: the caller then gets the
        // same empty text as for an absent name.
        if (entry.size() > 2 || !StrSame(entry[0], name)) continue;
        return entry.size() == 2 ? entry[1] : TString();
    }
    return TString();
}

}  // namespace molvex

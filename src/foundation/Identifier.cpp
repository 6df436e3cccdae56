/*
 * Keeps an identifier's number, name and attributes, and renders it as text for a listing.
 * Attributes form an ordered list in which a name may occur more than once: AddAttribute appends
 * without looking, GetAttribute joins the values of all matches, and SetAttributes changes the
 * first match only. Renaming goes through the parent, if there is one, so that its list of names
 * follows.
 */
#include "foundation/Identifier.h"

#include <algorithm>

#include "foundation/Find.h"
#include "foundation/IdentifierList.h"
#include "foundation/UtilString.h"

namespace molvex {

void TIdentifier::SetNumber(int32_t number) {
    if (number == FNumber) return;
    FNumber = number;
    // The option is only ever added here: going from 999 to 1000 leaves it set.
    if (number < 1000) FOptions.Include(TIdentifierOption::ioFixed);
}

void TIdentifier::SetName(const TString& name) {
    if (IsFixedName() || name == FName) return;
    // The parent must drop the entry while FName still holds the old name, and insert it again
    // only once the new name is in place.
    if (FParent) FParent->DeleteName(this);
    FName = name;
    if (FParent) FParent->InsertName(this);
}

bool TIdentifier::CheckFind(const TFind* find) const {
    if (!find || find->Kind() == TFindKind::fiNone) return true;
    if (find->Check(FName)) return true;
    for (const TString& caption : Captions)
        if (!caption.empty() && find->Check(caption)) return true;
    return false;
}

void TIdentifier::AddAttribute(const TString& name, const TString& value) { Attributes.push_back({name, value}); }

// An empty list of names deletes every attribute. Otherwise names must already be sorted in
// StrCompareText order, because the binary search could miss entries in any other order. The
// result tells whether anything was deleted.
bool TIdentifier::DeleteAttribute(const TStringList& names) {
    if (Attributes.empty()) return false;
    if (names.empty()) {
        Attributes.clear();
        return true;
    }
    bool deleted = false;
    // Walking backwards keeps the indexes still to be visited valid after an erase.
    for (size_t i = Attributes.size(); i-- > 0;) {
        const TString& name = Attributes[i].Name;
        const bool found = std::binary_search(names.begin(), names.end(), name, [](const TString& a, const TString& b) {
            return StrCompareText(a, b) < 0;
        });
        if (found) {
            Attributes.erase(Attributes.begin() + static_cast<std::ptrdiff_t>(i));
            deleted = true;
        }
    }
    return deleted;
}

int TIdentifier::FindAttribute(TStringView name) const {
    for (size_t i = 0; i < Attributes.size(); ++i)
        if (StrSame(Attributes[i].Name, name)) return static_cast<int>(i);
    return -1;
}

TString TIdentifier::GetAttribute(TStringView name) const {
    TString out;
    bool first = true;
    for (const TAttribute& a : Attributes) {
        if (!StrSame(a.Name, name)) continue;
        // The flag, rather than a test for empty text, keeps the comma after an empty first value:
        // "" and "x" give ",x".
        if (!first) out += u',';
        out += a.Value;
        first = false;
    }
    return out;
}

// Merges into the present attributes: a value replaces or adds, an empty value removes, and
// attributes not mentioned stay as they are.
void TIdentifier::SetAttributes(const TAttributeArray& attributes) {
    for (const TAttribute& a : attributes) {
        int i = FindAttribute(a.Name);
        if (i < 0) {
            if (!a.Value.empty()) Attributes.push_back(a);
        } else if (!a.Value.empty()) {
            Attributes[static_cast<size_t>(i)].Value = a.Value;
        } else {
            Attributes.erase(Attributes.begin() + i);
        }
    }
}

bool TIdentifier::CheckAttribute(const TAttribute& attribute) const {
    for (const TAttribute& a : Attributes)
        if (StrSame(a.Name, attribute.Name) && StrSame(a.Value, attribute.Value)) return true;
    return false;
}

TString TIdentifier::Format(TStringView format, bool addName, bool nameWhenEmpty) const {
    if (StrSame(format, u"NAME")) format = TStringView();
    if (format.empty()) return FName;
    if (StrSame(format, u"DRILLDOWN")) return addName ? FName + u"=" + Captions[0] : Captions[0];
    if (format.size() >= 10 && StrSameNoTrim(format.substr(0, 10), u"ATTRIBUTE=")) {
        // Without any attributes the result is empty even with addName; with some, but none of
        // that name, addName still gives the name and "=".
        if (Attributes.empty()) return TString();
        TString value = GetAttribute(format.substr(10));
        return addName ? FName + u"=" + value : value;
    }
    // The replacements work on the growing text, and CAPTION10 goes before CAPTION1.
    TString text = StrReplaceAllText(format, u"NAME", FName);
    text = StrReplaceAllText(text, u"CAPTION10", Captions[9]);
    for (int i = 1; i <= 9; ++i)
        text = StrReplaceAllText(text, u"CAPTION" + IntToStr(i), Captions[static_cast<size_t>(i - 1)]);
    // A result of blanks alone counts as empty after trimming, so nameWhenEmpty decides what is
    // returned.
    text = StrTrim(text);
    if (!text.empty()) return addName ? FName + u"=" + text : text;
    return nameWhenEmpty ? FName : TString();
}

}  // namespace molvex

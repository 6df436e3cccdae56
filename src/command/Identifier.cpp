/*
 * Holds the data of one object and reports changes to the list that owns it. Name, captions,
 * caption texts and attributes sit together in FTexts, a block that several objects may share; the
 * setters first compare with what is stored and ask for Mutable only when something differs, so a
 * shared block stays shared. A rename takes the object out of the list's name indexes and puts it
 * back, while number and attribute changes call NoteChange on the list. An object without a parent
 * skips these steps.
 */
#include "command/Identifier.h"

#include <algorithm>

#include "command/IdentifierList.h"
#include "foundation/Find.h"
#include "foundation/UtilString.h"

namespace molvex {

// Does not move the object within its list, whose lookups by number need ascending order, so the
// caller sets the number before placing the object or sorts the list afterwards.
void TIdentifier::SetNumber(int32_t number) {
    if (number == FNumber) return;
    FNumber = number;
    if (number < 1000) FOptions.Include(TIdentifierOption::ioFixed);
    if (FParent) FParent->NoteChange();
}

void TIdentifier::SetName(const TString& name) {
    if (IsFixedName() || name == Name()) return;
    // DeleteName looks the entry up by the current name, so it has to run before the name changes,
    // and InsertName after.
    if (FParent) FParent->DeleteName(this);
    FTexts.Mutable().Name = name;
    if (FParent) FParent->InsertName(this);
}

namespace {

const TString kEmpty;

const TString& TextAt(const std::vector<TString>& texts, size_t index) {
    return index < texts.size() ? texts[index] : kEmpty;
}

// Stored up to the last non-empty text.
template <typename A>
std::vector<TString> Trimmed(const A& texts) {
    size_t used = texts.size();
    while (used > 0 && texts[used - 1].empty()) --used;
    return std::vector<TString>(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(used));
}

template <typename A>
A Filled(const std::vector<TString>& texts) {
    A out;
    for (size_t i = 0; i < texts.size() && i < out.size(); ++i) out[i] = texts[i];
    return out;
}

// Keeps the vector without empty texts at its end, as Trimmed does, so equal contents compare
// equal. With only index 0 filled, setting index 3 grows it to four texts; emptying index 3 again
// takes it back to one.
void SetTextAt(std::vector<TString>& texts, size_t index, const TString& text) {
    if (index >= texts.size()) {
        if (text.empty()) return;
        texts.resize(index + 1);
    }
    texts[index] = text;
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
}

}  // namespace

const TString& TIdentifier::Caption(size_t index) const { return TextAt(FTexts->Captions, index); }

void TIdentifier::SetCaption(size_t index, const TString& caption) {
    if (Caption(index) != caption) SetTextAt(FTexts.Mutable().Captions, index, caption);
}

TCaptionArray TIdentifier::Captions() const { return Filled<TCaptionArray>(FTexts->Captions); }

void TIdentifier::SetCaptions(const TCaptionArray& captions) {
    std::vector<TString> texts = Trimmed(captions);
    if (texts != FTexts->Captions) FTexts.Mutable().Captions = std::move(texts);
}

const TString& TIdentifier::CaptionText(size_t index) const { return TextAt(FTexts->CaptionTexts, index); }

void TIdentifier::SetCaptionText(size_t index, const TString& text) {
    if (CaptionText(index) != text) SetTextAt(FTexts.Mutable().CaptionTexts, index, text);
}

TCaptionTextArray TIdentifier::CaptionTexts() const { return Filled<TCaptionTextArray>(FTexts->CaptionTexts); }

void TIdentifier::SetCaptionTexts(const TCaptionTextArray& texts) {
    std::vector<TString> trimmed = Trimmed(texts);
    if (trimmed != FTexts->CaptionTexts) FTexts.Mutable().CaptionTexts = std::move(trimmed);
}

void TIdentifier::ReplaceAttributes(const TAttributeArray& attributes) {
    if (attributes == FTexts->Attributes) return;
    FTexts.Mutable().Attributes = attributes;
    AttributesChanged();
}

void TIdentifier::ShareTexts(const TIdentifierTextsRef& texts) {
    // Compared before the blocks are swapped, while the old attributes can still be read. The name
    // comes with the block too, and the list's name indexes are not told of it.
    const bool changed = texts.Get() != FTexts.Get() && texts->Attributes != FTexts->Attributes;
    FTexts = texts;
    if (changed) AttributesChanged();
}

void TIdentifier::AttributesChanged() {
    if (FParent) FParent->NoteChange();
}

bool TIdentifier::CheckFind(const TFind* find) const {
    if (!find || find->Kind() == TFindKind::fiNone) return true;
    if (find->Check(Name())) return true;
    for (const TString& caption : FTexts->Captions)
        if (!caption.empty() && find->Check(caption)) return true;
    return false;
}

void TIdentifier::AddAttribute(const TString& name, const TString& value) {
    FTexts.Mutable().Attributes.push_back({name, value});
    AttributesChanged();
}

bool TIdentifier::DeleteAttribute(const TStringList& names) {
    const TAttributeArray& current = FTexts->Attributes;
    if (current.empty()) return false;
    if (names.empty()) {
        FTexts.Mutable().Attributes.clear();
        AttributesChanged();
        return true;
    }
    auto named = [&names](const TAttribute& a) {
        return std::binary_search(names.begin(), names.end(), a.Name,
                                  [](const TString& x, const TString& y) { return StrCompareText(x, y) < 0; });
    };
    // Asked before Mutable, so that a shared block is not copied when nothing matches.
    if (std::none_of(current.begin(), current.end(), named)) return false;
    TAttributeArray& attributes = FTexts.Mutable().Attributes;
    std::erase_if(attributes, named);
    AttributesChanged();
    return true;
}

int TIdentifier::FindAttribute(TStringView name) const {
    const TAttributeArray& list = FTexts->Attributes;
    for (size_t i = 0; i < list.size(); ++i)
        if (StrSame(list[i].Name, name)) return static_cast<int>(i);
    return -1;
}

TString TIdentifier::GetAttribute(TStringView name) const {
    TString out;
    bool first = true;
    const TAttributeArray& list = FTexts->Attributes;
    for (const TAttribute& a : list) {
        if (!StrSame(a.Name, name)) continue;
        // The separator depends on first, not on out being empty: an empty value followed by x
        // gives ",x".
        if (!first) out += u',';
        out += a.Value;
        first = false;
    }
    return out;
}

// An attribute with a value replaces the first one of that name or is appended; an empty value
// erases the first one. With A=1 and B=2 stored, setting A to nothing and C to 3 leaves B=2 and
// C=3.
void TIdentifier::SetAttributes(const TAttributeArray& attributes) {
    if (attributes.empty()) return;
    // Merged in a copy, so texts shared with other objects are copied only when they change.
    TAttributeArray list = FTexts->Attributes;
    for (const TAttribute& a : attributes) {
        auto it = std::find_if(list.begin(), list.end(), [&](const TAttribute& b) { return StrSame(b.Name, a.Name); });
        if (it == list.end()) {
            if (!a.Value.empty()) list.push_back(a);
        } else if (!a.Value.empty()) {
            it->Value = a.Value;
        } else {
            list.erase(it);
        }
    }
    ReplaceAttributes(list);
}

bool TIdentifier::CheckAttribute(const TAttribute& attribute) const {
    for (const TAttribute& a : FTexts->Attributes)
        if (StrSame(a.Name, attribute.Name) && StrSame(a.Value, attribute.Value)) return true;
    return false;
}

// NAME or an empty format gives the plain name, even with addName. nameWhenEmpty counts only for
// templates: an empty caption under DRILLDOWN gives an empty text, or the name and an equals sign
// with addName.
TString TIdentifier::Format(TStringView format, bool addName, bool nameWhenEmpty) const {
    const TString& name = Name();
    if (StrSame(format, u"NAME")) format = TStringView();
    if (format.empty()) return name;
    if (StrSame(format, u"DRILLDOWN")) return addName ? name + u"=" + Caption(0) : Caption(0);
    // The prefix has ten characters, and what follows is the attribute's name.
    if (format.size() >= 10 && StrSameNoTrim(format.substr(0, 10), u"ATTRIBUTE=")) {
        if (FTexts->Attributes.empty()) return TString();
        TString value = GetAttribute(format.substr(10));
        return addName ? name + u"=" + value : value;
    }
    // The replacements work on the growing text, and CAPTION10 goes before CAPTION1.
    TString text = StrReplaceAllText(format, u"NAME", name);
    // Were CAPTION1 replaced first, CAPTION10 would turn into the first caption followed by 0.
    text = StrReplaceAllText(text, u"CAPTION10", Caption(9));
    for (int i = 1; i <= 9; ++i)
        text = StrReplaceAllText(text, u"CAPTION" + IntToStr(i), Caption(static_cast<size_t>(i - 1)));
    text = StrTrim(text);
    if (!text.empty()) return addName ? name + u"=" + text : text;
    return nameWhenEmpty ? name : TString();
}

}  // namespace molvex

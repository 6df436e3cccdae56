#pragma once

#include <cstdint>

#include "command/IdentifierTexts.h"
#include "command/TypeIdentifier.h"
#include "foundation/TypeAttribute.h"
#include "foundation/TypeParse.h"

namespace molvex {

class TFind;
class TIdentifierList;

// The base of every persistent object: number, free sort position, name, options, ten captions,
// ten caption texts and attributes. A list owns it; a rename always goes through the list so the
// list's name indexes stay right.
class TIdentifier {
public:
    TIdentifier() = default;
    virtual ~TIdentifier() = default;
    TIdentifier(const TIdentifier&) = delete;
    TIdentifier& operator=(const TIdentifier&) = delete;

    TIdentifierList* Parent() const { return FParent; }
    int32_t Number() const { return FNumber; }
    // A number below 1000 marks a built-in object; the flag stays when the number changes later.
    void SetNumber(int32_t number);
    int32_t Sort() const { return FSort; }
    void SetSort(int32_t sort) { FSort = sort; }
    const TString& Name() const { return FTexts->Name; }
    // Nothing for an object with a fixed name or an identical text; uniqueness is the caller's.
    void SetName(const TString& name);
    TIdentifierOptionSet& Options() { return FOptions; }
    const TIdentifierOptionSet& Options() const { return FOptions; }
    bool IsFixed() const { return FOptions.Contains(TIdentifierOption::ioFixed); }
    bool IsFixedName() const { return FOptions.Contains(TIdentifierOption::ioFixedName); }

    // Captions and caption texts by index 0 to 9.
    const TString& Caption(size_t index) const;
    void SetCaption(size_t index, const TString& caption);
    TCaptionArray Captions() const;
    void SetCaptions(const TCaptionArray& captions);
    const TString& CaptionText(size_t index) const;
    void SetCaptionText(size_t index, const TString& text);
    TCaptionTextArray CaptionTexts() const;
    void SetCaptionTexts(const TCaptionTextArray& texts);
    const TAttributeArray& Attributes() const { return FTexts->Attributes; }
    size_t AttributeCount() const { return FTexts->Attributes.size(); }
    void ReplaceAttributes(const TAttributeArray& attributes);
    // The texts block, for objects that share identical texts (built-in items of every database).
    const TIdentifierTextsRef& Texts() const { return FTexts; }
    void ShareTexts(const TIdentifierTextsRef& texts);

    // Whether a listing filter accepts the object by its name or one of its captions.
    bool CheckFind(const TFind* find) const;

    void AddAttribute(const TString& name, const TString& value);
    // Deletes the attributes named in names (sorted as StrCompareText sorts), all when names is empty.
    bool DeleteAttribute(const TStringList& names);
    int FindAttribute(TStringView name) const;
    // The values of every attribute of that name, joined by ",".
    TString GetAttribute(TStringView name) const;
    void SetAttributes(const TAttributeArray& attributes);
    bool CheckAttribute(const TAttribute& attribute) const;

    // The display text of the object for a format word (NAME, DRILLDOWN, ATTRIBUTE=...) or a template.
    TString Format(TStringView format, bool addName, bool nameWhenEmpty) const;

private:
    // The list's caches of attributes (TItemList's attribute index) go stale.
    void AttributesChanged();

    friend class TIdentifierList;
    friend struct TIdentifierDelete;
    TIdentifierList* FParent = nullptr;
    int32_t FNumber = -1;
    int32_t FSort = -1;
    TIdentifierOptionSet FOptions;
    TIdentifierTextsRef FTexts;
    // Made in a block of objects that its list frees as a whole.
    bool FInBlock = false;
};

}  // namespace molvex

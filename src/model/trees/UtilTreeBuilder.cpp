/*
 * Checks builder texts and converts builder sorts between text and key arrays. The text checks
 * accept a blank text at once and leave any other to a builder expression. The strict and lenient
 * sort parsers share ParseSort and differ only in how they treat a part that names no key. The
 * sort key function turns the parsed keys into the text an item is ordered by.
 */
#include "model/trees/UtilTreeBuilder.h"

#include <array>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Item.h"
#include "model/trees/TreeBuilderExpression.h"

namespace molvex {

namespace {

// The texts of the keys, by their value; tbNone has none.
constexpr std::array<const char16_t*, 12> kSortNames = {
    u"",         u"Name",     u"Caption1", u"Caption2", u"Caption3", u"Caption4",
    u"Caption5", u"Caption6", u"Caption7", u"Caption8", u"Caption9", u"Caption10",
};

TTreeBuilderSort FindSort(TStringView part) {
    // The position in the table is the enum value, so both must keep the same order. The search
    // starts at 1, so an empty part cannot match the empty text of tbNone.
    for (size_t i = 1; i < kSortNames.size(); ++i)
        if (StrSame(part, kSortNames[i])) return static_cast<TTreeBuilderSort>(i);
    return TTreeBuilderSort::tbNone;
}

// Strict: the first part that names no key ends the parse, and comes back in wrong.
bool ParseSort(TStringView text, bool strict, TTreeBuilderSortArray& sort, TString& wrong) {
    sort.clear();
    wrong.clear();
    TStringList parts;
    StrSplit(text, parts, u",", true);
    for (const TString& part : parts) {
        const TTreeBuilderSort key = FindSort(part);
        if (key != TTreeBuilderSort::tbNone) {
            sort.push_back(key);
        } else if (strict) {
            // Keys already read are dropped as well: "Name,Foo,Caption1" leaves sort empty and
            // wrong as "Foo".
            sort.clear();
            wrong = part;
            return false;
        }
    }
    return true;
}

// The text of a key for an item: its name or its caption of that number.
const TString& SortText(const TItem& item, TTreeBuilderSort key) {
    if (key == TTreeBuilderSort::tbName) return item.Name();
    // The enum value becomes a zero-based caption index: tbCaption1 gives 0 and tbCaption3 gives
    // 2. tbNone must not get here, as the unsigned difference would wrap to a huge index.
    return item.Caption(static_cast<size_t>(key) - static_cast<size_t>(TTreeBuilderSort::tbCaption1));
}

}  // namespace

bool CheckTreeBuilderText(THttpCommandStrings& output, TStringView text, TString& builder) {
    builder.clear();
    if (StrTrimView(text).empty()) return true;
    TTreeBuilderExpression expression({}, text);
    if (!expression.Check(output)) return false;
    // The text is stored only once it has passed, so after a failure builder is empty.
    builder.assign(text.data(), text.size());
    return true;
}

bool CheckTreeBuilder(THttpCommandStrings& output, TStringView text) {
    TString builder;
    return CheckTreeBuilderText(output, text, builder);
}

bool CheckTreeBuilderError(TStringView text, TString& error) {
    error.clear();
    if (StrTrimView(text).empty()) return true;
    TTreeBuilderExpression expression({}, text);
    return expression.Check(error);
}

bool CheckTreeBuilderTexts(const TStringList& texts, THttpCommandStrings& output) {
    for (const TString& text : texts)
        if (!CheckTreeBuilder(output, text)) return false;
    return true;
}

bool ParseTreeBuilderSort(TDataCommand& command, TStringView text, TTreeBuilderSortArray& sort) {
    TString wrong;
    if (ParseSort(text, true, sort, wrong)) return true;
    command.Output().Error(u"Invalid sort.");
    command.Output().Value(u"Sort", wrong);
    return false;
}

bool TryParseTreeBuilderSort(TStringView text, TTreeBuilderSortArray& sort, TString& wrong) {
    return ParseSort(text, true, sort, wrong);
}

TTreeBuilderSortArray TextToTreeBuilderSort(TStringView text) {
    TTreeBuilderSortArray sort;
    TString wrong;
    // The lenient parse leaves wrong empty and its result is true in every case, so neither is
    // looked at. "Name,Foo,Caption2" gives tbName and tbCaption2.
    ParseSort(text, false, sort, wrong);
    return sort;
}

TString TreeBuilderSortToText(const TTreeBuilderSortArray& sort) {
    TString text;
    for (const TTreeBuilderSort key : sort) {
        if (key == TTreeBuilderSort::tbNone) continue;
        if (!text.empty()) text += u',';
        text += kSortNames[static_cast<size_t>(key)];
    }
    return text;
}

TString TreeBuilderSortKey(const TItem& item, const TTreeBuilderSortArray& sort) {
    if (sort.empty()) return item.Name();
    TString key;
    bool first = true;
    for (const TTreeBuilderSort part : sort) {
        if (part == TTreeBuilderSort::tbNone) continue;
        // A flag marks the first part because the key may still be empty after it: with an empty
        // Caption1 and the name "Oil", the key is a tab followed by "Oil", which keeps each text
        // in its own place.
        if (!first) key += u'\t';
        key += SortText(item, part);
        first = false;
    }
    return key;
}

}  // namespace molvex

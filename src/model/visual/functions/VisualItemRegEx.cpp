/*
 * Extracts one group of a regular expression's match from a text. Compile decides between two
 * paths: with a fixed pattern and options the expression is built once into FFixed and the text
 * alone is passed; otherwise all three inputs are passed and Call asks Compiled, which keeps the
 * last expression under FMutex. Call tells the paths apart by FFixed, so the emitted argument
 * count and FFixed must change together.
 */
#include "model/visual/functions/VisualItemRegEx.h"

#include <algorithm>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"
#include "model/visual/functions/VisualItemNumber.h"
#include "model/visual/functions/VisualItemText.h"

namespace molvex {

TVisualItemRegEx::TVisualItemRegEx()
    : TVisualItemOf(u"Reg Ex", u"Converts a text to perl regex.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text.", u"RegEx in Perl format.",
                                u"Options: 'Anchored', 'CaseLess', 'Extended', 'MultiLine', 'NoAutoCapture', "
                                u"'SingleLine' or 'UnGreedy'. The default options are: MultiLine, SingleLine and "
                                u"Extended."});
}

namespace {

// The text of an input that is the same on every record: a fixed text or number, or no item.
bool FixedText(const TVisualInput& input, TString& text) {
    if (!input.Item) {
        text.clear();
        return true;
    }
    if (const auto* fixed = dynamic_cast<const TVisualItemText*>(input.Item)) {
        text = fixed->Value();
        return true;
    }
    // A number counts as fixed because options may be just a group number; it is turned into text
    // so that Make can parse it like any other.
    if (const auto* number = dynamic_cast<const TVisualItemNumber*>(input.Item)) {
        TVisualVar value;
        value.SetDouble(number->Number());
        text = VisualVarToText(value);
        return true;
    }
    return false;
}

}  // namespace

void TVisualItemRegEx::Compile(TVisualCompiler& compiler) const {
    TString pattern, options;
    if (FixedText(ItemInputs()[1], pattern) && FixedText(ItemInputs()[2], options)) {
        FFixed = Make(pattern, options);
        compiler.Input(ItemInputs()[0]);
        compiler.EmitCall(*this, 1);
        return;
    }
    // An expression left from an earlier Compile would make Call ignore the pattern and options
    // passed now.
    FFixed.reset();
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

std::shared_ptr<const TVisualItemRegEx::TCompiled> TVisualItemRegEx::Make(TStringView pattern, TStringView options) {
    auto compiled = std::make_shared<TCompiled>();
    compiled->Pattern.assign(pattern);
    compiled->Options.assign(options);
    // The group number comes first; the other parts, "," and ";" alike, are the options.
    TString prepared(options);
    std::replace_if(
        prepared.begin(), prepared.end(), [](char16_t c) { return c == u',' || c == u';'; }, u'\t');
    TStringList parts;
    StrSplit(prepared, parts, u"\t", false);
    TString list;
    // "1,CaseLess;UnGreedy" gives group 1 and the list "CaseLess,UnGreedy". Part 0 is not taken as
    // an option even when it is no number.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        if (!list.empty()) list += u',';
        list += parts[i];
    }
    if (parts.empty() || !StrTryInteger(parts[0], compiled->Group)) compiled->Group = 0;
    compiled->Valid = compiled->Regex.Compile(pattern, list);
    return compiled;
}

std::shared_ptr<const TVisualItemRegEx::TCompiled> TVisualItemRegEx::Compiled(TStringView pattern,
                                                                              TStringView options) const {
    {
        std::lock_guard lock(FMutex);
        if (FCompiled && FCompiled->Pattern == pattern && FCompiled->Options == options) return FCompiled;
    }
    // Built outside the lock so that other threads need not wait for it. Two threads may build at
    // once; each uses its own result and the later store stays.
    std::shared_ptr<const TCompiled> compiled = Make(pattern, options);
    std::lock_guard lock(FMutex);
    FCompiled = compiled;
    return compiled;
}

bool TVisualItemRegEx::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const TStringView subject = VisualInputText(values[0]);
    // Shares ownership for the length of the call, as another thread may replace FCompiled
    // meanwhile.
    std::shared_ptr<const TCompiled> held;
    const TCompiled* compiled = FFixed.get();
    if (!compiled) {
        held = Compiled(VisualInputText(values[1]), VisualInputText(values[2]));
        compiled = held.get();
    }
    if (!compiled->Valid) return false;
    // The subject lies in the slot the result goes to.
    thread_local TString group;
    // A negative group number gives an empty text, not a failure.
    if (compiled->Group >= 0)
        compiled->Regex.Group(subject, static_cast<uint32_t>(compiled->Group), group);
    else
        group.clear();
    values[0].Text.swap(group);
    return true;
}

}  // namespace molvex

#include "model/visual/functions/VisualItemRegEx.h"

#include <algorithm>

#include "model/visual/UtilVisual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/functions/VisualInputs.h"

namespace molvex {

TVisualItemRegEx::TVisualItemRegEx()
    : TVisualItem(u"Reg Ex", u"Converts a text to perl regex.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Text.", u"RegEx in Perl format.",
                                u"Options: 'Anchored', 'CaseLess', 'Extended', 'MultiLine', 'NoAutoCapture', "
                                u"'SingleLine' or 'UnGreedy'. The default options are: MultiLine, SingleLine and "
                                u"Extended."});
}

void TVisualItemRegEx::Compile(TVisualCompiler& compiler) const {
    for (const TVisualInput& input : ItemInputs()) compiler.Input(input);
    compiler.EmitCall(*this, kItemInputCount);
}

std::shared_ptr<const TVisualItemRegEx::TCompiled> TVisualItemRegEx::Compiled(TStringView pattern,
                                                                              TStringView options) const {
    {
        std::lock_guard lock(FMutex);
        if (FCompiled && FCompiled->Pattern == pattern && FCompiled->Options == options) return FCompiled;
    }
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
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) continue;
        if (!list.empty()) list += u',';
        list += parts[i];
    }
    if (parts.empty() || !StrTryInteger(parts[0], compiled->Group)) compiled->Group = 0;
    compiled->Valid = compiled->Regex.Compile(pattern, list);
    std::lock_guard lock(FMutex);
    FCompiled = compiled;
    return compiled;
}

bool TVisualItemRegEx::Call(TVisual&, const TVisualRecord&, TVisualVar* values) const {
    const TStringView subject = VisualInputText(values[0]);
    const std::shared_ptr<const TCompiled> compiled = Compiled(VisualInputText(values[1]), VisualInputText(values[2]));
    if (!compiled->Valid) return false;
    thread_local TStringList groups;
    const bool found = compiled->Regex.Groups(subject, groups);
    const int32_t group = compiled->Group;
    if (found && group >= 0 && static_cast<size_t>(group) < groups.size())
        values[0].Text.swap(groups[static_cast<size_t>(group)]);
    else
        values[0].Text.clear();
    return true;
}

}  // namespace molvex

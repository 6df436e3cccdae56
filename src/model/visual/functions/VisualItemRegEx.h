#pragma once

#include <memory>
#include <mutex>

#include "foundation/UtilString.h"
#include "model/visual/VisualItemOf.h"

namespace molvex {

// The text of one group of the first match of a regular expression (input 2) in a text (input 1).
// Input 3 holds the group number, then the options, separated by "," or ";". A pattern that does
// not compile ends the run.
class TVisualItemRegEx : public TVisualItemOf<TVisualItemRegEx> {
public:
    static constexpr TStringView kName = u"RegEx";
    static constexpr TStringView kShortName = u"";
    static constexpr TStringView kGroupName = u"Conversion";
    static constexpr int32_t kItemInputCount = 3;

    TVisualItemRegEx();
    void Compile(TVisualCompiler& compiler) const override;
    bool Call(TVisual& visual, const TVisualRecord& record, TVisualVar* values) const override;

private:
    // The expression compiled for the last pattern and options text met: records mostly bring the
    // same ones, so it is compiled again only when they change.
    struct TCompiled {
        TString Pattern;
        TString Options;
        bool Valid = false;
        int32_t Group = 0;
        TStrRegex Regex;
    };
    static std::shared_ptr<const TCompiled> Make(TStringView pattern, TStringView options);
    std::shared_ptr<const TCompiled> Compiled(TStringView pattern, TStringView options) const;

    mutable std::mutex FMutex;
    mutable std::shared_ptr<const TCompiled> FCompiled;
    // Set while compiling when pattern and options are fixed texts or numbers: the program then
    // pushes the text only, and no run compares or locks.
    mutable std::shared_ptr<const TCompiled> FFixed;
};

}  // namespace molvex

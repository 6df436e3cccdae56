/*
 * Turns call arguments into a list of texts and a tab-joined key; FCount marks how many entries
 * are valid, while older buffers stay allocated behind them.
 */
#include "model/formulas/ExpressionNames.h"

#include "model/formulas/UtilExpression.h"

namespace molvex {

void TExpressionNames::Read(std::span<const TExpressionValue> args, size_t first, bool dropEmpty) {
    FCount = 0;
    for (size_t i = first; i < args.size(); ++i) {
        if (FCount == FTexts.size()) FTexts.emplace_back();
        ExpressionArgumentText(args[i], FTexts[FCount]);
        // A dropped text leaves FCount alone, so the next argument overwrites its buffer.
        if (!dropEmpty || !FTexts[FCount].empty()) ++FCount;
    }
}

const TString& TExpressionNames::Key(TStringView prefix, TStringView lead) {
    FKey.assign(prefix.data(), prefix.size());
    FKey.append(lead.data(), lead.size());
    for (size_t i = 0; i < FCount; ++i) {
        if (i > 0 || !lead.empty()) FKey += u'\t';
        FKey += FTexts[i];
    }
    return FKey;
}

}  // namespace molvex

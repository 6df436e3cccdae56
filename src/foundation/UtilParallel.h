#pragma once

#include <cstddef>
#include <functional>

#include "foundation/HttpCommandStrings.h"

namespace molvex {

// Runs work(index, report) for every index below count and answers whether all succeeded. In
// order, it stops at the first failure, which reports into the output itself. In parallel (the
// shared pool), every index is attempted; each pool thread gathers its report lines apart, and a
// failure's lines reach the output whole, under one lock. The caller says whether to go parallel,
// so the loop reads no setting of its own.
bool ForEachIndex(THttpCommandStrings& output, size_t count, bool parallel,
                  const std::function<bool(size_t index, THttpCommandStrings& report)>& work);

// Runs work(part) for every part below count on the shared pool, each part a task of its own. For a
// few large parts, one per thread asked for: a partitioner that kept neighbouring parts together
// would leave threads idle while one ran two parts in turn.
void ForEachPart(size_t count, const std::function<void(size_t part)>& work);

}  // namespace molvex

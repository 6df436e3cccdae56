#pragma once

#include <cstddef>
#include <functional>

#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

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

// Runs work(begin, end) over the lines [first, end) of a request, where each line's work is its
// own: in one go on the calling thread for fewer than kLinesInParts lines, and otherwise in parts
// on the shared pool, at least two for each of its threads (a request of a few thousand lines
// keeps every thread busy) and at most kMostPartLines lines each.
constexpr size_t kLinesInParts = 4096;
void ForEachLinePart(size_t first, size_t end, const std::function<void(size_t begin, size_t end)>& work);

// Runs make(part) for every part below count, on the shared pool and the calling thread, and
// use(part) on the calling thread alone, in part order, each as soon as its part is made: the
// parts are made while the ones before are used. The calling thread makes the part it waits for
// when no thread has begun it, so a pool busy elsewhere slows it down but never stops it. A use
// that answers false ends the run (parts not begun are not made) and the function answers false.
// Making a part must not depend on the use of another.
bool ForEachPartInOrder(size_t count, const std::function<void(size_t part)>& make,
                        const std::function<bool(size_t part)>& use);

// Frees the texts on the shared pool, later. A large request's lines were made on the pool's
// threads; freeing them one by one on the thread that answered would hold that thread (and the
// client's next request) for as long as it took to make them.
void ReleaseInBackground(TStringList texts);

}  // namespace molvex

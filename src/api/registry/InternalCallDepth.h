#pragma once

#include "foundation/HttpCommandStrings.h"

namespace molvex {

// Counts the internal calls running on this thread. A stored command, group or script that runs
// itself through internal calls would otherwise recurse until the stack is exhausted; past the
// limit a call is refused with an error instead. One object per call, alive while it runs.
class TInternalCallDepth {
public:
    static constexpr int kMaxDepth = 32;

    TInternalCallDepth();
    ~TInternalCallDepth();
    TInternalCallDepth(const TInternalCallDepth&) = delete;
    TInternalCallDepth& operator=(const TInternalCallDepth&) = delete;

    // False when this call lies beyond the limit and must not run.
    bool Allowed() const { return FDepth <= kMaxDepth; }
    // The calls running on this thread.
    static int Current();
    // The answer of a refused call.
    static void WriteError(THttpCommandStrings& output);

private:
    int FDepth;
};

}  // namespace molvex

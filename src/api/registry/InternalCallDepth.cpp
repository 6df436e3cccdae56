/*
 * Keeps one counter per thread, tied to object lifetime; each object remembers its own depth, so
 * the 32nd nested call runs and the 33rd is refused.
 */
#include "api/registry/InternalCallDepth.h"

namespace molvex {

namespace {

thread_local int tDepth = 0;

}  // namespace

TInternalCallDepth::TInternalCallDepth() : FDepth(++tDepth) {}

TInternalCallDepth::~TInternalCallDepth() { --tDepth; }

int TInternalCallDepth::Current() { return tDepth; }

void TInternalCallDepth::WriteError(THttpCommandStrings& output) {
    output.Error(u"Internal commands nested too deeply.");
    output.Value(u"Limit", static_cast<int32_t>(kMaxDepth));
}

}  // namespace molvex

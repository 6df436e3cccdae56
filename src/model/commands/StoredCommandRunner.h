#pragma once

#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

// Runs one call of a stored command inside the request that replays it, which the runner knows. The model cuts the text
// into calls; the API layer owns how a command is called, so the call goes through this interface
// and the model never reaches the command registry.
class TStoredCommandRunner {
public:
    virtual ~TStoredCommandRunner() = default;
    // lines: the command's name, then its NAME=value lines as stored less any Uid line, then the
    // caller's Uid line. The caller holds its database's write lock. True when the answer begins
    // with "OK"; output receives the answer's lines either way.
    virtual bool RunStoredCall(const TStringList& lines, THttpCommandStrings& output) = 0;
    // True once the run may make no further call (it made as many as it may, or its database is
    // being stopped): the replay then ends with the refused call's answer, whatever errors it
    // ignores.
    virtual bool RunEnded() const { return false; }
};

}  // namespace molvex

#pragma once

#include "foundation/HttpCommandStrings.h"
#include "foundation/TypeString.h"

namespace molvex {

// Runs the record command of a calculation step inside the request that runs the calculation; the
// runner knows that request. The model builds the command's lines; the API layer owns how a
// command is called, so the call goes through this interface and the model never reaches the
// command registry.
class TStepCommandRunner {
public:
    virtual ~TStepCommandRunner() = default;
    // lines: the command's name, then one NAME=value line per parameter, each handed on as a line
    // of its own so that no value can smuggle in a parameter of its own. The caller holds the
    // database's write lock. True when the answer begins with "OK"; output receives the answer's
    // lines either way.
    virtual bool RunStepCommand(const TStringList& lines, THttpCommandStrings& output) = 0;
};

}  // namespace molvex

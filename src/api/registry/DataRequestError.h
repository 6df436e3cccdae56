#pragma once

#include "command/DataCommand.h"

namespace molvex {

// The answer to a request that reaches no command it could run: an error of its own, with neither
// parameters nor fields, after which the connection is closed. Only its kind of failure (the name,
// the id and the run) differs; none is registered, so no request can call one by name.
class TDataRequestError : public TDataCommand {
public:
    TDataRequestError(THttpServerContext* context, const char16_t* id);

    TString GroupName() const override { return u""; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

}  // namespace molvex

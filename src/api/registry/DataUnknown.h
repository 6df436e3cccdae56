#pragma once

#include "api/registry/DataRequestError.h"

namespace molvex {

// The answer to a request name that matches no command ("Unknown command.", 404 at the REST
// endpoint), or to a blank name or one that reads as a comment line ("Empty command.", 400).
class TDataUnknown : public TDataRequestError {
public:
    explicit TDataUnknown(THttpServerContext* context);

    TString Name() const override { return u"Unknown"; }
    void Run() override;
    bool IsUnknownCommand() const override { return true; }
};

}  // namespace molvex

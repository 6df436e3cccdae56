#pragma once

#include "api/registry/DataRequestError.h"

namespace molvex {

// The answer to a request body that is not valid JSON.
class TDataInvalidJson : public TDataRequestError {
public:
    // jsonError: the JSON reader's message.
    TDataInvalidJson(THttpServerContext* context, TString jsonError);

    TString Name() const override { return u"Invalid Json"; }
    void Run() override;

private:
    TString FJsonError;
};

}  // namespace molvex

#pragma once

#include "api/registry/DataRequestError.h"

namespace molvex {

// The answer to a request body that is not valid JSON.
class TDataInvalidJson : public TDataRequestError {
public:
    explicit TDataInvalidJson(THttpServerContext* context);

    TString Name() const override { return u"Invalid Json"; }
    void Run() override;

    const TString& JsonError() const { return FJsonError; }
    void SetJsonError(TString error) { FJsonError = std::move(error); }

private:
    // The JSON reader's message.
    TString FJsonError;
};

}  // namespace molvex

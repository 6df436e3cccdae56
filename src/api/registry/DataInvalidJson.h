#pragma once

#include "command/DataCommand.h"

namespace molvex {

// The answer to a request body that is not valid JSON. It is not registered, so no request can
// call it by name.
class TDataInvalidJson : public TDataCommand {
public:
    explicit TDataInvalidJson(THttpServerContext* context);

    TString Name() const override { return u"Invalid Json"; }
    TString GroupName() const override { return u""; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
    void Run() override;

    const TString& JsonError() const { return FJsonError; }
    void SetJsonError(TString error) { FJsonError = std::move(error); }

private:
    // The JSON reader's message.
    TString FJsonError;
};

}  // namespace molvex

/*
 * Answers an unparsable body with the JSON-RPC parse error code -32700, adding the reader's
 * message after the general error text.
 */
#include "api/registry/DataInvalidJson.h"

#include <utility>

namespace molvex {

TDataInvalidJson::TDataInvalidJson(THttpServerContext* context, TString jsonError)
    : TDataRequestError(context, u"2E80C8E5-C5D8-44EB-8600-C40FF49D3B99"), FJsonError(std::move(jsonError)) {}

void TDataInvalidJson::Run() {
    FInput.DeleteUid();
    FErrorCode = -32700;
    FOutput.Error(u"Invalid Json.");
    FOutput.Add(FJsonError);
}

}  // namespace molvex

#include "api/registry/DataUnknown.h"

namespace molvex {

TDataUnknown::TDataUnknown(THttpServerContext* context, TString requestName)
    : TDataCommand(context), FRequestName(std::move(requestName)) {
    FId = u"5C0D3B7E-2F41-4A8B-9E6D-7A1C2B3D4E5F";
}

void TDataUnknown::Run() {
    FErrorCode = -32601;
    if (FRequestName.empty()) {
        FOutput.Error(u"Empty command.");
        return;
    }
    FOutput.Error(u"Unknown command.");
    FOutput.Value(u"Command", FRequestName);
}

}  // namespace molvex

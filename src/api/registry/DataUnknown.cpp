#include "api/registry/DataUnknown.h"

#include "api/registry/UtilRequestLines.h"
#include "foundation/UtilString.h"

namespace molvex {

TDataUnknown::TDataUnknown(THttpServerContext* context)
    : TDataRequestError(context, u"9D3E8CB3-55E0-4B0D-B5BB-35F259F3C310") {}

void TDataUnknown::Run() {
    // The first line is the command name as the loader received it.
    const TString name = FInput.Empty() ? TString() : FInput[0];
    FInput.DeleteUid();
    // A blank name, or one that reads as a comment line, names no command at all.
    if (FInput.Empty() || IsCommentLine(name)) {
        FOutput.Error(u"Empty command.");
        if (!FInput.Empty() && !StrTrim(name).empty()) FOutput.Value(u"Command", name);
        return;
    }
    FErrorCode = -32601;
    FOutput.Error(u"Unknown command.");
    FOutput.Value(u"Command", name);
}

}  // namespace molvex

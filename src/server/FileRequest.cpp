/*
 * Takes a file request from the raw context to a finished command: the session id becomes the
 * input line, the HTTP method selects the command object, and Execute does the rest, including the
 * answer.
 */
#include "server/FileRequest.h"

#include "api/registry/UtilApiRequest.h"
#include "server/FileGet.h"
#include "server/FilePut.h"

namespace molvex {

void LoadFileRequest(THttpServerContext* context) {
    if (!context) return;
    try {
        THttpCommandStrings lines;
        ReadFileRequestUid(*context, lines);
        // Declared inside the try, so the command is destroyed before LoadFileRequest returns,
        // while the context is still in use by its caller.
        std::unique_ptr<TFileCommand> command;
        ExecuteFileCommand(context, lines, command);
    } catch (...) {
    }
}

void ReadFileRequestUid(const THttpServerContext& context, THttpCommandStrings& lines) {
    lines.Clear();
    const TString id = RequestSessionId(context);
    // Without an id the input stays empty, and the command's own Check has to deal with the absent
    // session.
    if (!id.empty()) lines.Add(u"Uid=" + id);
}

std::unique_ptr<TFileCommand> CreateFileCommand(THttpServerContext* context) {
    if (!context) return nullptr;
    const TString method = context->Method();
    if (method == u"GET" || method == u"HEAD") return std::make_unique<TFileGet>(context);
    if (method == u"PUT") return std::make_unique<TFilePut>(context);
    return nullptr;
}

bool ExecuteFileCommand(THttpServerContext* context, const THttpCommandStrings& lines,
                        std::unique_ptr<TFileCommand>& command) {
    command = CreateFileCommand(context);
    if (!command) return false;
    // The input has to be in place before Execute, whose first step is the session check.
    command->Input() = lines;
    command->Execute();
    return true;
}

}  // namespace molvex

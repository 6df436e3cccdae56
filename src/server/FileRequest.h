#pragma once

#include <memory>

#include "foundation/HttpCommandStrings.h"
#include "foundation/HttpServerContext.h"
#include "server/FileCommand.h"

namespace molvex {

// The file request front of /file/: the session line from the header, then the download or upload
// command. Nothing escapes from it: the module has no one above it to catch.
void LoadFileRequest(THttpServerContext* context);
// Clears lines, then adds "Uid=<id>" when the header "Authentication", else "Authorization", names
// a session (a leading "Uid " or "Uid=" removed).
void ReadFileRequestUid(const THttpServerContext& context, THttpCommandStrings& lines);
// TFileGet for GET and HEAD, TFilePut for PUT, nothing for any other method.
std::unique_ptr<TFileCommand> CreateFileCommand(THttpServerContext* context);
// Creates the command, gives it the lines as its input and runs it; false when the method has no
// command. The command is handed back for the caller to free (and tests to look at).
bool ExecuteFileCommand(THttpServerContext* context, const THttpCommandStrings& lines,
                        std::unique_ptr<TFileCommand>& command);

}  // namespace molvex

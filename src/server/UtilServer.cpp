/*
 * Converts the server type to and from its text, and checks whether log directories exist.
 */
#include "server/UtilServer.h"

#include <sys/stat.h>

#include "foundation/LogSettings.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

bool IsDirectory(TStringView path) {
    struct stat status;
    // A link to a directory counts as one, since stat follows links; a path that cannot be reached
    // gives false.
    return ::stat(StrToUtf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

TString ServerTypeToText(TServerType serverType) {
    return serverType == TServerType::stHttpSys ? u"HttpSys" : u"BuiltIn";
}

TServerType TextToServerType(TStringView text) {
    if (StrSame(text, u"HttpSys") || StrSame(text, u"HTTP.sys")) return TServerType::stHttpSys;
    return TServerType::stIndy;
}

bool CheckLogDirectory(THttpCommandKindSet kinds, TStringView directory) {
    if (kinds.Empty()) return true;
    const TString trimmed = StrTrim(directory);
    // The trimmed path is the one looked up, so blanks around the setting do no harm.
    return !trimmed.empty() && IsDirectory(trimmed);
}

bool CheckServerLogDirectory() {
    const TString directory = StrTrim(LogSettings().LogDirectory());
    return !directory.empty() && IsDirectory(directory);
}

}  // namespace molvex

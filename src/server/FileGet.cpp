#include "server/FileGet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "command/UtilCommandParse.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

using NeedGet = THttpCommandNeeded;

// Where the open descriptor really leads, links and all.
TString OpenFileTarget(int fd) {
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    return length <= 0 ? TString() : Utf8ToStr(std::string_view(target.data(), static_cast<size_t>(length)));
}

}  // namespace

TFileGet::TFileGet(THttpServerContext* context) : TFileCommand(context) {
    FId = u"693460C5-FD61-4BAB-BCBA-98B7B42C56D4";
    FKind = THttpCommandKind::ckRead;
    FDatabaseLock = TDatabaseLock::dlRead;
    SetNeeded({NeedGet::cnDatabase, NeedGet::cnUid});
}

TFileGet::~TFileGet() { CloseFile(); }

void TFileGet::CloseFile() {
    if (FFile >= 0) ::close(FFile);
    FFile = -1;
}

void TFileGet::Run() {
    try {
        if (!ReadQuery()) return;
        struct stat info {};
        // A directory is no file, and neither is anything that is not a plain file.
        if (::stat(StrToUtf8(FFullFileName).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            FailValue(FOutput, u"File not found.", u"File", FFileName);
            return;
        }
        auto* security = dynamic_cast<TSecurityDatabase*>(FDatabase.get());
        if (!security || !security->FilePermissions().HasPermission(FUser.get(), FAreaName)) {
            FailValue(FOutput, u"No file permission.", u"File", FFileName);
            return;
        }
        // Non-blocking, so that a file swapped for a pipe since the test above cannot stall the open.
        FFile = ::open(StrToUtf8(FFullFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (FFile < 0) {
            const int error = errno;
            FOutput.Error(u"Cannot open file \"" + FFileName + u"\". " + Utf8ToStr(std::strerror(error)));
            return;
        }
        // What was opened must still be a plain file inside the area: a link put in place of a
        // directory between the name's check and the open would lead elsewhere.
        if (::fstat(FFile, &info) != 0 || !S_ISREG(info.st_mode) ||
            !StrPathWithin(OpenFileTarget(FFile), GetFilesPath(FDatabase.get(), TStringView()))) {
            CloseFile();
            FailValue(FOutput, u"File not found.", u"File", FFileName);
            return;
        }
        FOutput.Ok();
    } catch (const std::exception& e) {
        CloseFile();
        FOutput.Error(Utf8ToStr(e.what()));
    }
}

void TFileGet::RunUnlocked() {
    if (FContext && FFile >= 0) {
        FContext->SetStatusCode(200);
        FAnswered = true;
        // A client that leaves half-way is no failure of the command.
        SendStreamResponse(*FContext, "application/octet-stream", FFile);
    }
    CloseFile();
}

}  // namespace molvex

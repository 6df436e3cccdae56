#include "server/FileGet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "command/UtilCommandParse.h"
#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

using NeedGet = THttpCommandNeeded;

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
        // Found and opened below the area's folder in one step, so what is sent is what was checked.
        const TFileArea area(FDatabase.get());
        const TFileDescriptor found = area.Find(FAreaName);
        struct stat info {};
        TString key;
        // A directory is no file, and neither is anything that is not a plain file.
        if (!found || ::fstat(found.Get(), &info) != 0 || !S_ISREG(info.st_mode) || !area.KeyOf(found.Get(), key)) {
            FailValue(FOutput, u"File not found.", u"File", FFileName);
            return;
        }
        // The name as given, the file it leads to and the place the file was really found at: a
        // link inside the area must not open a restricted file under a second name.
        auto* security = dynamic_cast<TSecurityDatabase*>(FDatabase.get());
        const TFilePermissionList* permissions = security ? &security->FilePermissions() : nullptr;
        if (!permissions || !permissions->HasPermission(FUser.get(), FAreaName) ||
            !permissions->HasPermission(FUser.get(), FileAreaRealKey(FDatabase.get(), FAreaName)) ||
            !permissions->HasPermission(FUser.get(), key)) {
            FailValue(FOutput, u"No file permission.", u"File", FFileName);
            return;
        }
        FFile = ::open(StrToUtf8(DescriptorPath(found.Get())).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (FFile < 0) {
            const int error = errno;
            FOutput.Error(u"Cannot open file \"" + FFileName + u"\". " + Utf8ToStr(std::strerror(error)));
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

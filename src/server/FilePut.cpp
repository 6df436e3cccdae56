#include "server/FilePut.h"

#include <exception>

#include "command/UtilCommandParse.h"
#include "foundation/Lock.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

using NeedPut = THttpCommandNeeded;

// The part of a "/"-separated name before its last component; empty when it has none.
TString UploadParent(const TString& name) {
    const size_t slash = name.rfind(u'/');
    return slash == TString::npos ? TString() : name.substr(0, slash);
}

// A PUT with "Content-Length: 0" uploads an empty file; only a request without any body has no
// content.
bool HasUploadContent(const THttpServerContext& context) {
    if (context.BodyUnread()) return false;
    return !context.RequestBody().empty() || !context.RequestHeader("Content-Length").empty() ||
           !context.RequestHeader("Transfer-Encoding").empty();
}

}  // namespace

TFilePut::TFilePut(THttpServerContext* context) : TFileCommand(context) {
    FId = u"651A189C-8390-4477-9C0B-AA568E4F8DD2";
    FKind = THttpCommandKind::ckWrite;
    FDatabaseLock = TDatabaseLock::dlWrite;
    SetNeeded({NeedPut::cnDatabase, NeedPut::cnDesigner, NeedPut::cnUid});
}

bool TFilePut::ReadParameter(const TString& name, const TString& value) {
    bool flag = false;
    if (StrSame(name, u"CreateDirectory") || StrSame(name, u"CreateDir")) {
        if (!StrTryBoolean(value, flag)) return FailValue(FOutput, u"Invalid boolean.", u"CreateDirectory", value);
        FCreateDirectory = flag;
        return true;
    }
    if (StrSame(name, u"Overwrite")) {
        if (!StrTryBoolean(value, flag)) return FailValue(FOutput, u"Invalid boolean.", u"Overwrite", value);
        FOverwrite = flag;
        return true;
    }
    return FailValue(FOutput, u"Wrong parameter.", u"Parameter", name.empty() ? value : name);
}

bool TFilePut::MayWrite() {
    auto* security = dynamic_cast<TSecurityDatabase*>(FDatabase.get());
    const TFilePermissionList* permissions = security ? &security->FilePermissions() : nullptr;
    const TCommandUser* user = FUser.get();
    if (permissions && permissions->HasPermission(user, FAreaName) &&
        permissions->HasPermission(user, FileAreaRealKey(FDatabase.get(), FAreaName)) &&
        (FWriter.Key().empty() || permissions->HasPermission(user, FWriter.Key())))
        return true;
    FailValue(FOutput, u"No file permission.", u"File", FFileName);
    return false;
}

bool TFilePut::RunBeforeLock() {
    try {
        if (!ReadQuery()) return false;
        FArea = std::make_unique<TFileArea>(FDatabase.get(), true);
        if (!FOverwrite && FArea->Exists(FAreaName)) {
            FOutput.Error(u"File already exists.");
            return false;
        }
        if (!FContext || !HasUploadContent(*FContext)) {
            FOutput.Error(u"No file content.");
            return false;
        }
        // Before anything is made: a refused upload leaves no new directory behind and writes
        // nothing. The permissions are read under the lock, for this moment only.
        {
            TLockScope read(FDatabase->CommandLock(), false);
            if (!read.Locked() || !MayWrite()) return false;
        }
        // One level only, counted from the area's folder, which is made when it is missing.
        const TString directory = UploadParent(FAreaName);
        if (FCreateDirectory && !directory.empty() && !FArea->CreateDirectory(directory)) {
            FailValue(FOutput, u"Directory not created.", u"Directory", directory);
            return false;
        }
        TString error;
        if (FArea->IsDirectory(FAreaName, false) || !FWriter.Open(*FArea, FAreaName, error) ||
            !FWriter.Write(FContext->RequestBody(), error)) {
            FWriter.Discard();
            FOutput.Error(u"File not saved.");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        FWriter.Discard();
        FOutput.Error(Utf8ToStr(e.what()));
        return false;
    }
}

void TFilePut::Run() {
    try {
        // The permissions may have changed while the body was written.
        if (!MayWrite()) {
            FWriter.Discard();
            return;
        }
        bool exists = false;
        TString error;
        if (!FWriter.Commit(FOverwrite, exists, error)) {
            FOutput.Error(exists ? u"File already exists." : u"File not saved.");
            return;
        }
        FOutput.Ok();
    } catch (const std::exception& e) {
        FWriter.Discard();
        FOutput.Error(Utf8ToStr(e.what()));
    }
}

void TFilePut::RunUnlocked() { FWriter.SyncFolder(); }

}  // namespace molvex

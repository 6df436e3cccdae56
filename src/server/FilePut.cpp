#include "server/FilePut.h"

#include <unistd.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "command/UtilCommandParse.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"

namespace molvex {

namespace {

using NeedPut = THttpCommandNeeded;

std::atomic<uint64_t> gUploadCount{0};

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

// Writes data to a hidden temporary file beside path, syncs it and renames it over path. Any
// failure leaves path as it was and removes the temporary file.
bool ReplaceFileContent(const TString& path, std::string_view data) {
    TFileSystem& files = FileSystem();
    const TString directory = UploadParent(path);
    const TString temp = directory + u"/." + path.substr(directory.size() + 1) + u"." +
                         Utf8ToStr(std::to_string(::getpid()) + "-" + std::to_string(++gUploadCount)) + u".upload";
    TString error;
    std::unique_ptr<TWritableFile> file = files.NewWritableFile(temp, error);
    if (!file) return false;
    bool written = file->Append(data, error) && file->Sync(error);
    written = file->Close(error) && written;
    file.reset();
    if (!written || !files.RenameFile(temp, path, error)) {
        TString ignored;
        files.DeleteFile(temp, ignored);
        return false;
    }
    // The new file is in place; a directory that could not be synced only leaves the rename less
    // durable against a crash, as any write of the system's own would be.
    files.SyncDirectory(directory, error);
    return true;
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

void TFilePut::Run() {
    try {
        if (!ReadQuery()) return;
        std::error_code error;
        if (!FOverwrite && std::filesystem::exists(std::filesystem::symlink_status(StrToUtf8(FFullFileName), error))) {
            FOutput.Error(u"File already exists.");
            return;
        }
        if (!FContext || !HasUploadContent(*FContext)) {
            FOutput.Error(u"No file content.");
            return;
        }
        // Before anything is made: a refused upload leaves no new directory behind.
        auto* security = dynamic_cast<TSecurityDatabase*>(FDatabase.get());
        if (!security || !security->FilePermissions().HasPermission(FUser.get(), FAreaName)) {
            FailValue(FOutput, u"No file permission.", u"File", FFileName);
            return;
        }
        // One level only. The name was checked to stay inside the area, missing parts as written,
        // so the directory made here lies inside it.
        const TString directory = UploadParent(FFullFileName);
        if (FCreateDirectory && !DirectoryExists(directory) && !FileCreateDirectory(directory, false)) {
            FailValue(FOutput, u"Directory not created.", u"Directory", UploadParent(FAreaName));
            return;
        }
        if (!ReplaceFileContent(FFullFileName, FContext->RequestBody())) {
            FOutput.Error(u"File not saved.");
            return;
        }
        FOutput.Ok();
    } catch (const std::exception& e) {
        FOutput.Error(Utf8ToStr(e.what()));
    }
}

}  // namespace molvex

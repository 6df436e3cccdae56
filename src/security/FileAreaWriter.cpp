/*
 * Takes one file through fixed stages: Open creates the temporary file, Append fills it, Finish
 * syncs and closes it, and Commit renames it to its final name. FFile is set only while bytes can
 * be added and FWritten only between Finish and Commit, so a call out of order fails with EBADF.
 * FTemporary names the file that Discard has to delete, and Discard runs on a failed step, on
 * reopening and on destruction.
 */
#include "security/FileAreaWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "security/FileArea.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

// Atomic, so writers opened by several threads at once get different numbers; the process id in
// the name keeps processes apart.
std::atomic<uint64_t> gTemporaryCount{0};

TString WriterErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }

}  // namespace

TFileAreaWriter::~TFileAreaWriter() { Discard(); }

bool TFileAreaWriter::Open(const TFileArea& area, TStringView name, TString& error) {
    Discard();
    FArea = nullptr;
    FKey.clear();
    TString last;
    FFolder = area.FindParent(name, last);
    TString folderKey;
    if (!FFolder || !area.KeyOf(FFolder.Get(), folderKey)) {
        // A folder that opened but has no key lies outside the area, hence EXDEV. Otherwise errno
        // still holds the reason from FindParent.
        error = WriterErrorText(FFolder ? EXDEV : errno);
        return false;
    }
    FArea = &area;
    FKey = folderKey.empty() ? last : folderKey + u"/" + last;
    // The directory path goes through FFolder's descriptor, so FFolder must stay open until Commit
    // and SyncFolder are done.
    return Begin(DescriptorPath(FFolder.Get()), last, error);
}

TString TFileAreaWriter::Key() const {
    TString folder;
    // The key noted at Open is the fallback when the folder can no longer be placed in the area.
    // It is empty for a writer opened by path.
    if (FArea == nullptr || !FFolder || !FArea->KeyOf(FFolder.Get(), folder)) return FKey;
    return folder.empty() ? FName : folder + u"/" + FName;
}

bool TFileAreaWriter::Open(TStringView directory, TStringView name, TString& error) {
    Discard();
    FArea = nullptr;
    FFolder.Reset();
    FKey.clear();
    return Begin(directory, name, error);
}

bool TFileAreaWriter::Begin(TStringView directory, TStringView name, TString& error) {
    FDirectory = FileToSlash(directory);
    // For a.txt, process 812 and count 3 the temporary name is ".a.txt.812.3.tmp". It lies in the
    // target's own folder because a rename cannot cross file systems.
    FName = TString(name);
    // Hidden, so no listing shows it while it is written; unique, so two writers never share it;
    // made exclusively, so nothing of that name (a link least of all) is ever opened instead.
    const TString temporary = FDirectory + u"/." + FName + u"." + IntToStr(static_cast<int64_t>(::getpid())) + u"." +
                              IntToStr(static_cast<int64_t>(++gTemporaryCount)) + u".tmp";
    bool exists = false;
    FFile = FileSystem().NewExclusiveFile(temporary, exists, error);
    if (!FFile) {
        error = exists ? WriterErrorText(EEXIST) : FileErrorReason(error);
        return false;
    }
    // Recorded only once the file has been made, so Discard cannot delete a file that belongs to
    // someone else.
    FTemporary = temporary;
    return true;
}

bool TFileAreaWriter::Append(std::string_view bytes, TString& error) {
    if (!FFile) {
        error = WriterErrorText(EBADF);
        return false;
    }
    if (FFile->Append(bytes, error)) return true;
    // A failed append may have written part of the bytes, so the whole attempt is dropped. Discard
    // has its own error string, and the caller still gets the reason.
    Discard();
    return false;
}

bool TFileAreaWriter::Finish(TString& error) {
    if (!FFile) {
        error = WriterErrorText(EBADF);
        return false;
    }
    // The content must reach the disk before Commit renames it, or a crash could leave the final
    // name with incomplete data.
    if (!FFile->Sync(error)) {
        Discard();
        return false;
    }
    const bool closed = FFile->Close(error);
    // Released whether or not closing worked, so Discard does not close it a second time.
    FFile.reset();
    if (!closed) {
        Discard();
        return false;
    }
    FWritten = true;
    return true;
}

bool TFileAreaWriter::Write(std::string_view bytes, TString& error) { return Append(bytes, error) && Finish(error); }

bool TFileAreaWriter::Commit(bool overwrite, bool& exists, TString& error) {
    exists = false;
    if (!FWritten) {
        error = WriterErrorText(EBADF);
        return false;
    }
    const TString target = FDirectory + u"/" + FName;
    const bool renamed =
        overwrite ? FileSystem().RenameFile(FTemporary, target, error) : FileAreaRenameNew(FTemporary, target, error);
    if (!renamed) {
        struct stat status;
        // lstat does not follow links, so a link that leads nowhere also counts as a taken name.
        exists = !overwrite && ::lstat(StrToUtf8(target).c_str(), &status) == 0;
        Discard();
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it leaves the destructor
    // nothing to delete.
    FTemporary.clear();
    FWritten = false;
    return true;
}

void TFileAreaWriter::SyncFolder() {
    TString ignored;
    FileSystem().SyncDirectory(FDirectory, ignored);
}

void TFileAreaWriter::Discard() {
    TString ignored;
    if (FFile) {
        FFile->Close(ignored);
        FFile.reset();
    }
    if (!FTemporary.empty()) FileSystem().DeleteFile(FTemporary, ignored);
    FTemporary.clear();
    FWritten = false;
}

}  // namespace molvex

/*
 * Resolves names below the root folder held open in FRoot and carries out each operation on
 * descriptors rather than on the caller's path. Operations on content start with Find, which opens
 * what a name leads to; those that make, remove or rename an entry start with FindParent, which
 * opens the holding folder and hands back the last component separately. KeyOf goes the other way
 * and turns a descriptor into a key by comparing its present path with FRootPath. Find and
 * FindParent report their reason in errno, which the methods with an error text read straight
 * after the failure.
 */
#include "security/FileArea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "command/CommandHost.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilFileBeneath.h"
#include "foundation/UtilString.h"
#include "security/FileAreaWriter.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

constexpr mode_t kAreaDirectoryMode = 0700;

TString AreaErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }

// An inode number is unique only within its device, so both must match. Two hard links to one file
// count as the same file.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Describes the entry itself: a link is reported as a link, so S_ISDIR is false even when it leads
// to a folder.
bool OwnStatusAt(int folder, const TString& name, struct stat& status) {
    return ::fstatat(folder, StrToUtf8(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

TFileArea::TFileArea(const TCommandDatabase* database, bool create) {
    const TString root = GetFilesPath(database, TStringView());
    if (root.empty()) return;
    const std::string path = StrToUtf8(root);
    // O_PATH is enough to resolve names below the folder and to call fstat, and needs no read
    // permission on the folder itself.
    FRoot.Reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Only a missing folder is created. Any other failure, such as a plain file in its place,
    // leaves the area closed.
    if (!FRoot && errno == ENOENT && create && FileCreateDirectory(root, false))
        FRoot.Reset(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Obtained with the function KeyOf uses for its targets, so the two can be compared as
    // prefixes even when root was reached through a link.
    if (FRoot) FRootPath = DescriptorTarget(FRoot.Get());
}

TFileDescriptor TFileArea::Find(TStringView name, bool followLast) const {
    if (!FRoot) {
        // No system call ran here, so errno is set by hand for callers that turn it into a
        // message.
        errno = ENOENT;
        return TFileDescriptor();
    }
    return OpenBeneath(FRoot.Get(), name, followLast);
}

// For "docs/./a.txt" the parts are "docs" and "a.txt": last becomes "a.txt" and the folder opened
// is "docs". A single component leaves an empty name for Find, which stands for the area's root.
TFileDescriptor TFileArea::FindParent(TStringView name, TString& last) const {
    last.clear();
    TStringList parts;
    StrSplitEx(FileToSlash(name), parts, u"/", false, false, true);
    std::erase(parts, TString(u"."));
    // A final ".." is no entry that could be made, renamed or deleted in its folder, so it is
    // refused with EXDEV. An empty name or a lone "." means the area itself and gets EINVAL. A
    // ".." further forward is left to Find.
    if (parts.empty() || parts.back() == u"..") {
        errno = parts.empty() ? EINVAL : EXDEV;
        return TFileDescriptor();
    }
    last = parts.back();
    parts.pop_back();
    TFileDescriptor folder = Find(StrJoin(parts, u"/", false, false, false));
    struct stat status;
    if (!folder || ::fstat(folder.Get(), &status) != 0) return TFileDescriptor();
    // Find opens plain files too, so for "a.txt/b" the supposed folder may be the file a.txt.
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return TFileDescriptor();
    }
    return folder;
}

bool TFileArea::KeyOf(int fd, TString& key) const {
    const TString target = DescriptorTarget(fd);
    if (target.empty() || FRootPath.empty()) return false;
    if (target == FRootPath) {
        key.clear();
        return true;
    }
    // The closing slash keeps neighbours out: with the root "/db/Files", "/db/Files/docs/a" gives
    // "docs/a", while "/db/Files2/a" does not match. A root of "/" already ends in one.
    const TString prefix = FRootPath == u"/" ? FRootPath : FRootPath + u"/";
    if (!target.starts_with(prefix)) return false;
    key = target.substr(prefix.size());
    return true;
}

// If docs is a link to papers, "docs/a.txt" gets the key "papers/a.txt". The last component is not
// looked up, so this also works for a name that does not exist yet.
bool TFileArea::EntryKey(TStringView name, TString& key) const {
    TString last, folder;
    const TFileDescriptor parent = FindParent(name, last);
    if (!parent || !KeyOf(parent.Get(), folder)) return false;
    key = folder.empty() ? last : folder + u"/" + last;
    return true;
}

bool TFileArea::Status(TStringView name, bool followLast, struct stat& status) const {
    const TFileDescriptor found = Find(name, followLast);
    return found && ::fstat(found.Get(), &status) == 0;
}

bool TFileArea::IsFile(TStringView name) const {
    struct stat status;
    return Status(name, true, status) && S_ISREG(status.st_mode);
}

bool TFileArea::IsDirectory(TStringView name, bool followLast) const {
    struct stat status;
    return Status(name, followLast, status) && S_ISDIR(status.st_mode);
}

bool TFileArea::Exists(TStringView name) const {
    struct stat status;
    return Status(name, false, status);
}

std::unique_ptr<TReadableFile> TFileArea::OpenFile(TStringView name, TString& key, TString& error) const {
    const TFileDescriptor file = Find(name);
    struct stat status;
    if (!file || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        // When something was found that is no plain file, errno holds no reason for the refusal,
        // so ENOENT is given. A failed Find keeps its own reason.
        error = AreaErrorText(file ? ENOENT : errno);
        return nullptr;
    }
    if (!KeyOf(file.Get(), key)) {
        error = AreaErrorText(ENOENT);
        return nullptr;
    }
    // The descriptor holds the very file that was found; opened again through it, the name is not
    // looked up a second time.
    return FileSystem().NewReadableFile(DescriptorPath(file.Get()), error);
}

bool TFileArea::CreateDirectory(TStringView name) const {
    TString last;
    const TFileDescriptor parent = FindParent(name, last);
    if (!parent) return false;
    const std::string own = StrToUtf8(last);
    // An existing name succeeds only if it leads to a folder, a link to one included. The mode of
    // a folder that was already there is not touched.
    if (::mkdirat(parent.Get(), own.c_str(), kAreaDirectoryMode) != 0) return errno == EEXIST && IsDirectory(name);
    // mkdir applies the umask, fchmod does not; the folder is opened without following anything,
    // so only the folder just made can be changed.
    const TFileDescriptor made(::openat(parent.Get(), own.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The descriptor had to be opened with O_RDONLY, since fchmod refuses one opened with O_PATH.
    return made && ::fchmod(made.Get(), kAreaDirectoryMode) == 0;
}

bool TFileArea::DeleteDirectory(TStringView name) const {
    TString last;
    const TFileDescriptor parent = FindParent(name, last);
    struct stat status;
    // A link to a folder fails this test, because its own status is that of a link; DeleteFile is
    // the method that removes links.
    if (!parent || !OwnStatusAt(parent.Get(), last, status) || !S_ISDIR(status.st_mode)) return false;
    return DeleteTreeAt(parent.Get(), last);
}

bool TFileArea::DeleteFile(TStringView name, const struct stat* expected) const {
    TString last;
    const TFileDescriptor parent = FindParent(name, last);
    struct stat status;
    if (!parent || !OwnStatusAt(parent.Get(), last, status) || S_ISDIR(status.st_mode)) return false;
    // Compares identity, not content: a file written to since the caller's Status still matches,
    // while another file moved to that name does not.
    if (expected != nullptr && !SameFile(status, *expected)) return false;
    // Without AT_REMOVEDIR, unlinkat refuses folders, and for a link it removes the link and
    // leaves its target.
    return ::unlinkat(parent.Get(), StrToUtf8(last).c_str(), 0) == 0;
}

bool TFileArea::RenameNew(TStringView from, TStringView to, TString& error) const {
    TString fromLast, toLast;
    const TFileDescriptor fromParent = FindParent(from, fromLast);
    if (!fromParent) {
        error = AreaErrorText(errno);
        return false;
    }
    const TFileDescriptor toParent = FindParent(to, toLast);
    if (!toParent) {
        error = AreaErrorText(errno);
        return false;
    }
    // Both paths start at the open parent folders, so renaming a folder further up in the meantime
    // redirects neither end.
    return FileAreaRenameNew(DescriptorPath(fromParent.Get(), fromLast), DescriptorPath(toParent.Get(), toLast), error);
}

bool TFileArea::Copy(TStringView from, TStringView to, bool overwrite) const {
    const TFileDescriptor source = Find(from);
    struct stat sourceStatus;
    if (!source || ::fstat(source.Get(), &sourceStatus) != 0 || !S_ISREG(sourceStatus.st_mode)) return false;
    TString targetLast;
    const TFileDescriptor targetParent = FindParent(to, targetLast);
    if (!targetParent) return false;
    struct stat targetStatus;
    // Find follows links, so a target that is a link to the source is recognised, as is a hard
    // link. There is nothing to copy then, and the result is true even with overwrite off.
    if (const TFileDescriptor target = Find(to);
        target && ::fstat(target.Get(), &targetStatus) == 0 && SameFile(sourceStatus, targetStatus))
        return true;
    return FileCopy(DescriptorPath(source.Get()), DescriptorPath(targetParent.Get(), targetLast), overwrite, false);
}

bool TFileArea::Replace(TStringView name, std::string_view bytes, TString& error) const {
    TFileAreaWriter writer;
    bool exists = false;
    // Each step needs the state left by the one before, and the chain stops at the first failure
    // with that step's error. The writer's destructor then removes what is left of the temporary
    // file.
    if (!writer.Open(*this, name, error) || !writer.Write(bytes, error) || !writer.Commit(true, exists, error))
        return false;
    writer.SyncFolder();
    return true;
}

}  // namespace molvex

/*
 * Copies, lists, renames and deletes files and directories on Linux, using std::filesystem for
 * paths and queries and direct system calls where modes, flags or errno matter. Text paths become
 * native ones in ToPath, and comparisons of two places go through ResolvedPath, which follows
 * links. The operations by mask work on the list PlainFiles returns, whereas the tree functions
 * use ListEntries and so take in hidden entries too. Failures mostly come back as false; the
 * deletes and renames by mask report nothing, and FileReplaceExt also collects texts.
 */
#include "foundation/UtilFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace fs = std::filesystem;

namespace {

// Bytes moved per read in CopyFile; the buffer lives on the heap.
constexpr size_t kCopyBlockSize = 1048576;
constexpr mode_t kPrivateDirectoryMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kSharedFileMode = 0666;
// FileEncoding looks no further than this into a file.
constexpr size_t kEncodingProbeSize = 100;

// Closes a file descriptor when it goes out of scope, unless taken over with Release.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : FFd(fd) {}
    ~TDescriptor() {
        if (FFd >= 0) ::close(FFd);
    }
    // Not copyable, as two owners would close the same descriptor number twice.
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    // Leaves -1 behind, so the destructor does nothing. CopyFile and SyncPath use this to call
    // close themselves and see its result.
    int Release() { return std::exchange(FFd, -1); }

private:
    // Negative when nothing is owned, either after Release or because open failed.
    int FFd;
};

// Backslashes are turned into slashes first, because to Linux a backslash is an ordinary character
// of a name and no separator.
fs::path ToPath(TStringView text) { return fs::path(StrToUtf8(FileToSlash(text))); }

TString ErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }

bool IsHidden(const fs::path& path) { return path.filename().native().starts_with('.'); }

// Greedy match that remembers only the latest star: on a mismatch it returns there and lets the
// star take one character more. For "a*b" and "axbb" the star first takes nothing, then "x", then
// "xb", after which the last "b" fits the end of the mask. Letters are compared exactly, so case
// matters.
bool WildcardMatches(TStringView mask, TStringView name) {
    size_t m = 0, n = 0;
    size_t starMask = TStringView::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || mask[m] == name[n])) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask != TStringView::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*') ++m;
    // Stars left over can stand for nothing; any other rest means that the name was too short.
    return m == mask.size();
}

bool MaskMatches(TStringView mask, TStringView name) {
    // As on the system's first platform, a trailing ".*" also takes names without any dot, which
    // makes "*.*" the mask of all names.
    if (mask.ends_with(u".*") && WildcardMatches(mask.substr(0, mask.size() - 2), name)) return true;
    return WildcardMatches(mask, name);
}

// All entries of a directory but "." and "..", in the byte order of their names, so that every
// enumeration is repeatable. False when the directory cannot be read.
bool ListEntries(const fs::path& directory, std::vector<fs::directory_entry>& entries) {
    entries.clear();
    std::error_code error;
    fs::directory_iterator it(directory, error);
    // The error_code form of increment does not throw but ends the iteration, so the error has to
    // be checked after the loop. Otherwise a listing cut short would pass for the whole directory.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
    if (error) return false;
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    return true;
}

// Follows symbolic links, so a link to a directory counts as one. An error, such as a path that
// cannot be reached, gives false.
bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The plain files of a directory whose name matches mask; none when it does not exist.
std::vector<fs::path> PlainFiles(const fs::path& directory, TStringView mask) {
    std::vector<fs::path> files;
    std::vector<fs::directory_entry> entries;
    // The listing is finished before a caller sees it, so deleting or renaming the files returned
    // cannot disturb the enumeration.
    if (!IsDirectory(directory) || !ListEntries(directory, entries)) return files;
    for (const fs::directory_entry& entry : entries) {
        std::error_code error;
        // The directory test follows links: a link to a directory is left out, a link to a file is
        // kept.
        if (IsHidden(entry.path()) || entry.is_directory(error)) continue;
        if (MaskMatches(mask, Utf8ToStr(entry.path().filename().native()))) files.push_back(entry.path());
    }
    return files;
}

// write may take fewer bytes than offered, so the loop goes on with the rest, and it repeats a
// call that a signal interrupted. A count of 0 is a failure, since retrying it might never end.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        data += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

// A directory the umask cannot open to others: mkdir applies it, chmod does not.
bool MakePrivateDirectory(const fs::path& directory) {
    // Also false when the directory already exists, because mkdir then fails. Parents are not
    // made.
    return ::mkdir(directory.c_str(), kPrivateDirectoryMode) == 0 &&
           ::chmod(directory.c_str(), kPrivateDirectoryMode) == 0;
}

// An owner-only copy is 0600 whatever the umask; any other gets 0666 less the umask.
bool CopyFile(const fs::path& source, const fs::path& dest, bool overwrite, bool deleteSource, bool ownerOnly) {
    // An existing destination is removed before the source is opened, so with overwrite the caller
    // must first have ruled out that both are the same file; FileCopy does so with StrSamePath.
    std::error_code error;
    if (!fs::is_regular_file(source, error)) return false;
    // symlink_status looks at the link itself, so a link at the destination counts as existing
    // even when it points nowhere, and unlink removes the link and not its target.
    const fs::file_status target = fs::symlink_status(dest, error);
    if (fs::exists(target)) {
        if (!overwrite || fs::is_directory(target) || ::unlink(dest.c_str()) != 0) return false;
    }
    TDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.Get() < 0) return false;
    // O_EXCL refuses whatever has appeared under this name since the check, links included.
    TDescriptor output(
        ::open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? kPrivateFileMode : kSharedFileMode));
    if (output.Get() < 0) return false;
    if (ownerOnly && ::fchmod(output.Get(), kPrivateFileMode) != 0) {
        ::unlink(dest.c_str());
        return false;
    }
    std::vector<char> block(kCopyBlockSize);
    bool copied = true;
    for (;;) {
        const ssize_t count = ::read(input.Get(), block.data(), block.size());
        if (count < 0 && errno == EINTR) continue;
        // 0 is the end of the file, a negative count a read error.
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        if (!WriteAll(output.Get(), block.data(), static_cast<size_t>(count))) {
            copied = false;
            break;
        }
    }
    // Closed by hand because some file systems report a failed write only at close.
    if (::close(output.Release()) != 0) copied = false;
    if (!copied) {
        // A half-written copy must not pass for the file.
        ::unlink(dest.c_str());
        return false;
    }
    if (!fs::exists(fs::symlink_status(dest, error))) return false;
    // The source goes last, once the copy is complete and present. If it cannot be deleted the
    // result is false, although the copy stays.
    return !deleteSource || ::unlink(source.c_str()) == 0;
}

using TFileIdentity = std::pair<dev_t, ino_t>;

// dest must already exist. chain holds the directories from the root of the copy down to the
// current one, by device and inode. A directory reached twice side by side is therefore copied
// twice, and only one that lies inside itself is refused.
bool CopyTree(const fs::path& source, const fs::path& dest, std::vector<TFileIdentity>& chain) {
    struct stat info;
    // stat follows links, so a link and the directory it points to give the same identity.
    if (::stat(source.c_str(), &info) != 0) return false;
    // A symbolic link back to a directory being copied would never end.
    const TFileIdentity identity(info.st_dev, info.st_ino);
    if (std::find(chain.begin(), chain.end(), identity) != chain.end()) return false;
    std::vector<fs::directory_entry> entries;
    if (!ListEntries(source, entries)) return false;
    chain.push_back(identity);
    for (const fs::directory_entry& entry : entries) {
        const fs::path target = dest / entry.path().filename();
        std::error_code error;
        // Links are followed here as well: a linked directory becomes a real directory in the
        // copy.
        if (entry.is_directory(error)) {
            if (!MakePrivateDirectory(target) || !CopyTree(entry.path(), target, chain)) return false;
        } else if (!CopyFile(entry.path(), target, false, false, true)) {
            return false;
        }
    }
    // Skipped on the failure paths, which is harmless because the whole copy is then given up.
    chain.pop_back();
    return true;
}

fs::path ResolvedPath(TStringView text) {
    const fs::path path = ToPath(StrTrim(text));
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) absolute = path;
    // Resolves links in the part of the path that exists and only tidies the rest, so a
    // destination not yet created can still be compared.
    fs::path result = fs::weakly_canonical(absolute, error);
    if (error) result = absolute.lexically_normal();
    // "/data/db/" and "/data/db" are one directory.
    while (!result.has_filename() && result.has_relative_path()) result = result.parent_path();
    return result;
}

// True when inner is outer or lies below it.
bool PathWithin(const fs::path& inner, const fs::path& outer) {
    // Compares whole path components: "/data/db2" does not lie within "/data/db", though a plain
    // text prefix test would say so. Both paths must come from ResolvedPath.
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first == outer.end();
}

// Empties the directory before removing it, since rmdir takes only empty ones. The first failure
// stops the work and leaves the remaining entries in place.
bool DeleteTree(const fs::path& directory) {
    std::vector<fs::directory_entry> entries;
    if (!ListEntries(directory, entries)) return false;
    for (const fs::directory_entry& entry : entries) {
        std::error_code error;
        // A link to a directory is unlinked like a file; descending would delete what lies outside
        // the tree.
        if (entry.is_directory(error) && !entry.is_symlink(error)) {
            if (!DeleteTree(entry.path())) return false;
        } else if (::unlink(entry.path().c_str()) != 0) {
            return false;
        }
    }
    return ::rmdir(directory.c_str()) == 0;
}

// The file's path with its last extension replaced by ext.
fs::path WithExt(const fs::path& file, TStringView ext) {
    const std::string name = file.filename().native();
    // ext comes without its dot. "a.b.tmp" with "dat" gives "a.b.dat"; a name without a dot gets
    // the extension appended.
    return file.parent_path() / (name.substr(0, name.rfind('.')) + "." + StrToUtf8(ext));
}

bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    // With the flag, the check and the rename are one step in the kernel.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two mean that the flag or the call is not supported. Others, such as EEXIST for a
    // taken name, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace flag: check first, accepting the small race.
    std::error_code error;
    return !fs::exists(fs::symlink_status(to, error)) && ::rename(from.c_str(), to.c_str()) == 0;
}

// fsync of a file or directory; the error number on failure, else 0.
int SyncPath(const fs::path& path, bool directory) {
    // O_DIRECTORY makes open fail if the path is not a directory.
    TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (directory ? O_DIRECTORY : 0)));
    if (fd.Get() < 0) return errno;
    // errno is copied into the result before the destructor of fd runs, so its close cannot change
    // the number returned.
    if (::fsync(fd.Get()) != 0) return errno;
    return ::close(fd.Release()) == 0 ? 0 : errno;
}

TString PathText(const fs::path& path) { return Utf8ToStr(path.native()); }

}  // namespace

TString FileAllMask() { return u"*.*"; }

TString FileToBackslash(TStringView text) {
    TString result(text);
    std::replace(result.begin(), result.end(), u'/', u'\\');
    return result;
}

TString FileToSlash(TStringView text) {
    TString result(text);
    std::replace(result.begin(), result.end(), u'\\', u'/');
    return result;
}

// Characters outside the ranges below are dropped, dots and slashes among them: "a b/c.txt" gives
// "a_bctxt". The result can be empty, and different texts can give the same name.
TString FileCleanName(TStringView text) {
    TString result;
    result.reserve(text.size());
    for (char16_t ch : text) {
        if (ch == u' ') {
            result += u'_';
        } else if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || ch == u'_' ||
                   (ch >= u'a' && ch <= u'z') || (ch >= 196 && ch <= 220) || ch == 223 || (ch >= 228 && ch <= 252)) {
            result += ch;
        }
    }
    return result;
}

std::optional<TTextEncoding> FileEncoding(TStringView fileName) {
    const fs::path path = ToPath(fileName);
    std::error_code error;
    // No value means that the file was not found. One that exists but cannot be opened or read, or
    // that has no byte order mark, gives teAnsi.
    if (!fs::exists(path, error)) return std::nullopt;
    TDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return TTextEncoding::teAnsi;
    char bytes[kEncodingProbeSize];
    size_t size = 0;
    // read may deliver less than asked for, so the loop runs until the buffer is full or the file
    // ends. An empty file leaves size at 0.
    while (size < sizeof bytes) {
        const ssize_t count = ::read(fd.Get(), bytes + size, sizeof bytes - size);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return TTextEncoding::teAnsi;
        if (count == 0) break;
        size += static_cast<size_t>(count);
    }
    size_t bomLength = 0;
    return EncodingFromBom(std::string_view(bytes, size), bomLength).value_or(TTextEncoding::teAnsi);
}

bool FileCopy(TStringView source, TStringView dest, bool overwrite, bool deleteSource) {
    // Must come before CopyFile, which would remove the file as the old destination. The file then
    // also stays when deleteSource is set.
    if (StrSamePath(source, dest)) return true;
    return CopyFile(ToPath(source), ToPath(dest), overwrite, deleteSource, false);
}

bool FileCopyDirectory(TStringView source, TStringView dest) {
    if (StrSamePath(source, dest)) return true;
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(dest);
    // Checked before the destination is touched, so a missing source does not cost the existing
    // copy.
    if (!IsDirectory(from)) return false;
    // Deleting a destination that holds the source, or copying a tree into itself, would destroy
    // or never finish the copy.
    const fs::path resolvedFrom = ResolvedPath(source);
    const fs::path resolvedTo = ResolvedPath(dest);
    if (PathWithin(resolvedTo, resolvedFrom) || PathWithin(resolvedFrom, resolvedTo)) return false;
    // The destination is replaced as a whole, not merged. Only its last level is created below, so
    // its parent must exist.
    if (!FileDeleteDirectory(dest)) return false;
    if (!MakePrivateDirectory(to)) return false;
    std::vector<TFileIdentity> chain;
    return CopyTree(from, to, chain);
}

bool FileCreateDirectory(TStringView directory, bool withParents) {
    const fs::path path = ToPath(directory).lexically_normal();
    if (IsDirectory(path)) return true;
    std::vector<fs::path> missing;
    // Walks up to the nearest existing directory. With only "/data" present, "/data/a/b" collects
    // "/data/a/b" and then "/data/a".
    for (fs::path p = path; !p.empty() && !IsDirectory(p); p = p.parent_path()) {
        // "/data/db/" ends in an empty name: the directory is its parent.
        if (p.has_filename()) missing.push_back(p);
        // Decided before anything is created, so a refusal leaves no directories behind.
        if (!withParents && missing.size() > 1) return false;
        // The root is its own parent; without this stop the walk would not end.
        if (p == p.parent_path()) break;
    }
    // From the back, so each parent exists before its child. A failed mkdir is accepted if the
    // directory is there by now, as when another process made it.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (!MakePrivateDirectory(*it) && !IsDirectory(*it)) return false;
    return IsDirectory(path);
}

void FileList(TStringList& list, TStringView directory, TStringView mask, bool clear, bool withPath) {
    if (clear) list.clear();
    // Names listed with their path use forward slashes, whichever kind directory came with.
    TString prefix = FileToSlash(directory);
    if (!prefix.ends_with(u'/')) prefix += u'/';
    for (const fs::path& file : PlainFiles(ToPath(directory), mask)) {
        TString name = Utf8ToStr(file.filename().native());
        list.push_back(withPath ? prefix + name : std::move(name));
    }
}

bool FileIsDirectoryEmpty(TStringView directory) {
    const fs::path path = ToPath(directory);
    // A directory that does not exist counts as empty.
    if (!IsDirectory(path)) return true;
    std::error_code error;
    const bool empty = fs::is_empty(path, error);
    // One that cannot be read counts as not empty. Hidden files count here, though FileList leaves
    // them out.
    return empty && !error;
}

// Subdirectories and hidden files stay, as PlainFiles does not return them.
void FileDeleteAll(TStringView directory) { FileDeleteMask(directory, FileAllMask()); }

void FileDeleteMask(TStringView directory, TStringView mask) {
    // A file that cannot be deleted is passed over and the others still go.
    for (const fs::path& file : PlainFiles(ToPath(directory), mask)) ::unlink(file.c_str());
}

// ext is given without the dot: "tmp" becomes the mask "*.tmp".
void FileDeleteExt(TStringView directory, TStringView ext) { FileDeleteMask(directory, u"*." + TString(ext)); }

void FileRenameExt(TStringView directory, TStringView ext1, TStringView ext2) {
    for (const fs::path& file : PlainFiles(ToPath(directory), u"*." + TString(ext1))) {
        // A file whose new name is taken keeps its old one, and the caller is not told.
        RenameNoReplace(file, WithExt(file, ext2));
    }
}

bool FileDeleteDirectory(TStringView directory) {
    const fs::path path = ToPath(directory);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) {
        // A link to a directory goes, the directory it points to stays.
        return !IsDirectory(path) || ::unlink(path.c_str()) == 0;
    }
    // With nothing there the goal is already met. A plain file also gives true and is left alone.
    if (!fs::is_directory(status)) return true;
    return DeleteTree(path);
}

// Puts the ext1 files in place of the ext2 files in an order that survives a crash: sync the new
// data, rename, sync the directory, and only then delete old files that got no successor.
bool FileReplaceExt(TStringView directory, TStringView ext1, TStringView ext2, TStringList& failures) {
    const fs::path path = ToPath(directory);
    const std::vector<fs::path> newFiles = PlainFiles(path, u"*." + TString(ext1));
    // Taken before the renames, so it names just the files that were there at the start.
    const std::vector<fs::path> oldFiles = PlainFiles(path, u"*." + TString(ext2));
    bool ok = true;
    auto fail = [&](TStringView what, const fs::path& file, int error) {
        failures.push_back(TString(what) + PathText(file) + u": " + ErrorText(error));
        ok = false;
    };

    // Only data on disk may replace what is there.
    for (const fs::path& file : newFiles) {
        // Goes through the files even after a failure, so that failures names each one that could
        // not be synced.
        if (int error = SyncPath(file, false)) fail(u"Cannot sync ", file, error);
    }
    // Up to here nothing in the directory has changed.
    if (!ok) return false;

    // Names that now belong to new files and must survive the deletion below.
    std::set<std::string> replaced;
    for (const fs::path& file : newFiles) {
        const fs::path target = WithExt(file, ext2);
        replaced.insert(target.filename().native());
        // rename replaces an existing target in one step, so the name refers to either the old or
        // the new file at any moment.
        if (::rename(file.c_str(), target.c_str()) != 0) {
            // Saved first, because building the message text could change errno.
            const int error = errno;
            fail(u"Cannot rename " + PathText(file) + u" to ", target, error);
        }
    }
    // Makes the renames durable before old files go; otherwise a crash could keep the deletions
    // and lose the renames.
    if (int error = SyncPath(path, true)) fail(u"Cannot sync ", path, error);
    // After a failed rename or sync the old files without a successor are kept.
    if (!ok) return false;

    bool deleted = false;
    for (const fs::path& file : oldFiles) {
        // With new a.tmp and b.tmp and old a.dat and c.dat, a.dat already holds the new content
        // and only c.dat is deleted.
        if (replaced.contains(file.filename().native())) continue;
        if (::unlink(file.c_str()) != 0) {
            const int error = errno;
            fail(u"Cannot delete ", file, error);
        } else {
            deleted = true;
        }
    }
    if (deleted) {
        if (int error = SyncPath(path, true)) fail(u"Cannot sync ", path, error);
    }
    return ok;
}

// Links and relative parts are resolved first, so two spellings of one place are equal; neither
// path needs to exist.
bool StrSamePath(TStringView a, TStringView b) { return ResolvedPath(a) == ResolvedPath(b); }

bool StrPathWithin(TStringView inner, TStringView outer) {
    return PathWithin(ResolvedPath(inner), ResolvedPath(outer));
}

bool DirectoryExists(TStringView directory) { return IsDirectory(ToPath(directory)); }

}  // namespace molvex

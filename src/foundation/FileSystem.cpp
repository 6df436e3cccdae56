#include "foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>

#include "foundation/ProcessObject.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr mode_t kPrivateFileMode = 0600;
constexpr std::u16string_view kCreateFailure = u"Cannot create file \"";
constexpr std::u16string_view kOpenFailure = u"Cannot open file \"";

TString ErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }

TString FailureText(std::u16string_view what, TStringView path, int error) {
    return TString(what) + FileToSlash(path) + u"\". " + ErrorText(error);
}

std::string OsPath(TStringView path) { return StrToUtf8(FileToSlash(path)); }

class TPosixWritableFile : public TWritableFile {
public:
    explicit TPosixWritableFile(int fd) : FFd(fd) {}
    ~TPosixWritableFile() override {
        if (FFd >= 0) ::close(FFd);
    }
    TPosixWritableFile(const TPosixWritableFile&) = delete;
    TPosixWritableFile& operator=(const TPosixWritableFile&) = delete;

    bool Append(std::string_view data, TString& error) override {
        if (FFd < 0) return Closed(error);
        while (!data.empty()) {
            const ssize_t count = ::write(FFd, data.data(), data.size());
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                error = ErrorText(errno);
                return false;
            }
            // write(2) gives 0 only for an empty request; guard the loop anyway.
            if (count == 0) {
                error = ErrorText(ENOSPC);
                return false;
            }
            data.remove_prefix(static_cast<size_t>(count));
        }
        return true;
    }

    bool Sync(TString& error) override {
        if (FFd < 0) return Closed(error);
        if (::fdatasync(FFd) != 0) {
            error = ErrorText(errno);
            return false;
        }
        return true;
    }

    void StartWriteback() override {
        if (FFd >= 0) ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    bool Close(TString& error) override {
        if (FFd < 0) return Closed(error);
        // Linux releases the descriptor even when close reports an error, so it is never retried.
        const int result = ::close(std::exchange(FFd, -1));
        if (result != 0) {
            error = ErrorText(errno);
            return false;
        }
        return true;
    }

private:
    static bool Closed(TString& error) {
        error = ErrorText(EBADF);
        return false;
    }

    int FFd;
};

class TPosixReadableFile : public TReadableFile {
public:
    explicit TPosixReadableFile(int fd) : FFd(fd) {}
    ~TPosixReadableFile() override { ::close(FFd); }
    TPosixReadableFile(const TPosixReadableFile&) = delete;
    TPosixReadableFile& operator=(const TPosixReadableFile&) = delete;

    bool Read(char* buffer, size_t size, size_t& got, TString& error) override {
        got = 0;
        for (;;) {
            const ssize_t count = ::read(FFd, buffer, size);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                error = ErrorText(errno);
                return false;
            }
            got = static_cast<size_t>(count);
            return true;
        }
    }

private:
    int FFd;
};

class TPosixFileSystem : public TFileSystem {
    // The mode and lock of a file opened for writing, and the truncation of one that was there.
    // Truncated only once the lock is held, so a file another writer still has open is left alone.
    // A device (a test's /dev/full) takes no truncation, and neither does an empty file: ext4 takes a
    // truncation to zero for a file being replaced and writes it out at close, which costs a save of
    // many small new files a write-back each. A file just created is empty and regular.
    static std::unique_ptr<TWritableFile> Prepared(int fd, bool created, TStringView path, TString& error) {
        struct stat status;
        const bool failed = (created && ::fchmod(fd, kPrivateFileMode) != 0) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                            (!created && (::fstat(fd, &status) != 0 ||
                                          (S_ISREG(status.st_mode) && status.st_size > 0 && ::ftruncate(fd, 0) != 0)));
        if (failed) {
            error = FailureText(kCreateFailure, path, errno);
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<TPosixWritableFile>(fd);
    }

public:
    std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) override {
        const std::string name = OsPath(path);
        // Database files hold password hashes and data that no other user of the host may read, so a
        // new file is made 0600 whatever the umask; an existing file is the owner's to set up.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
        const bool created = fd >= 0;
        if (!created && errno == EEXIST) fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0) {
            error = FailureText(kCreateFailure, path, errno);
            return nullptr;
        }
        return Prepared(fd, created, path, error);
    }

    std::unique_ptr<TWritableFile> NewExclusiveFile(TStringView path, bool& exists, TString& error) override {
        exists = false;
        const int fd = ::open(OsPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0) {
            exists = errno == EEXIST;
            if (!exists) error = FailureText(kCreateFailure, path, errno);
            return nullptr;
        }
        return Prepared(fd, true, path, error);
    }

    std::unique_ptr<TReadableFile> NewReadableFile(TStringView path, TString& error) override {
        const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = FailureText(kOpenFailure, path, errno);
            return nullptr;
        }
        struct stat status;
        int failure = 0;
        if (::fstat(fd, &status) != 0) {
            failure = errno;
        } else if (S_ISDIR(status.st_mode)) {
            failure = EISDIR;
        } else if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
            failure = errno;
        }
        if (failure != 0) {
            error = FailureText(kOpenFailure, path, failure);
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<TPosixReadableFile>(fd);
    }

    bool FileExists(TStringView path) override {
        struct stat status;
        return ::stat(OsPath(path).c_str(), &status) == 0;
    }

    bool DeleteFile(TStringView path, TString& error) override {
        if (::unlink(OsPath(path).c_str()) == 0 || errno == ENOENT) return true;
        error = ErrorText(errno);
        return false;
    }

    bool RenameFile(TStringView from, TStringView to, TString& error) override {
        if (::rename(OsPath(from).c_str(), OsPath(to).c_str()) == 0) return true;
        error = ErrorText(errno);
        return false;
    }

    bool SyncDirectory(TStringView directory, TString& error) override {
        const int fd = ::open(OsPath(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = ErrorText(errno);
            return false;
        }
        const bool synced = ::fsync(fd) == 0;
        if (!synced) error = ErrorText(errno);
        ::close(fd);
        return synced;
    }

    // One syncfs(2) per file system the files' folders are on writes back every dirty page and
    // commits the journal once, where an fdatasync per file waits for a journal commit each time.
    // syncfs reports the writeback errors of its file system since Linux 5.8; only then is each
    // file synced on its own, to name the one that failed.
    bool SyncFiles(const TStringList& paths, TString& failed, TString& error) override {
        if (paths.empty()) return true;
        std::set<std::string> folders;
        for (const TString& path : paths) folders.insert(std::filesystem::path(OsPath(path)).parent_path().string());
        std::set<dev_t> devices;
        int syncError = 0;
        for (const std::string& folder : folders) {
            const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat status;
            if (fd < 0 || ::fstat(fd, &status) != 0) {
                syncError = errno;
                if (fd >= 0) ::close(fd);
                break;
            }
            if (devices.insert(status.st_dev).second && ::syncfs(fd) != 0) syncError = errno;
            ::close(fd);
            if (syncError != 0) break;
        }
        if (syncError == 0) return true;
        for (const TString& path : paths) {
            const int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
            const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
            const int reason = errno;
            if (fd >= 0) ::close(fd);
            if (!synced) {
                failed = FileToSlash(path);
                error = ErrorText(reason);
                return false;
            }
        }
        failed = FileToSlash(paths.front());
        error = ErrorText(syncError);
        return false;
    }
};

TProcessObject<TFileSystem>& Replacement() {
    static TProcessObject<TFileSystem> slot;
    return slot;
}

}  // namespace

std::unique_ptr<TWritableFile> TFileSystem::NewExclusiveFile(TStringView path, bool& exists, TString& error) {
    exists = FileExists(path);
    if (exists) return nullptr;
    return NewWritableFile(path, error);
}

TString FileErrorReason(TStringView error) {
    if (!error.starts_with(kCreateFailure) && !error.starts_with(kOpenFailure)) return TString(error);
    const size_t end = error.rfind(u"\". ");
    return TString(end == TStringView::npos ? error : error.substr(end + 3));
}

TFileSystem& PosixFileSystem() {
    static TPosixFileSystem posix;
    return posix;
}

TFileSystem& FileSystem() {
    TFileSystem* replacement = Replacement().Get();
    return replacement ? *replacement : PosixFileSystem();
}

void SetFileSystem(std::shared_ptr<TFileSystem> fileSystem) { Replacement().Set(std::move(fileSystem)); }

}  // namespace molvex

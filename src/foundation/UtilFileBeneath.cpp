#include "foundation/UtilFileBeneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

// As many links as the system itself follows in one path before it gives up with ELOOP.
constexpr int kMaxBeneathLinks = 40;

// Set once openat2 answered ENOSYS: the kernel is older than 5.6, or a filter hides the call.
std::atomic<bool> gNoOpenat2{false};

// The components of a "/"-separated path without empty and "." ones; ".." stays for the walk.
std::deque<std::string> BeneathComponents(std::string_view path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

bool ReadLinkAt(int fd, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(fd, "", buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string ReadLinkPath(const std::string& path) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < buffer.size()) return buffer.substr(0, static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string DescriptorProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

TFileDescriptor BeneathFailed(int error) {
    errno = error;
    return TFileDescriptor();
}

// The directory the walk stands in, opened once more as the result of a path that ends there.
TFileDescriptor ReopenedHere(int directory) { return TFileDescriptor(::openat(directory, ".", O_PATH | O_CLOEXEC)); }

bool DeleteTreeBelow(int parent, const std::string& name) {
    TFileDescriptor directory(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory) return false;
    std::vector<std::string> names;
    {
        // fdopendir takes the descriptor it is given; the walk below needs its own.
        const int listed = ::dup(directory.Get());
        if (listed < 0) return false;
        DIR* entries = ::fdopendir(listed);
        if (entries == nullptr) {
            ::close(listed);
            return false;
        }
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view own = entry->d_name;
            if (own != "." && own != "..") names.emplace_back(own);
        }
        ::closedir(entries);
    }
    for (const std::string& own : names) {
        struct stat status;
        if (::fstatat(directory.Get(), own.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(status.st_mode)) {
            if (!DeleteTreeBelow(directory.Get(), own)) return false;
        } else if (::unlinkat(directory.Get(), own.c_str(), 0) != 0) {
            return false;
        }
    }
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

TFileDescriptor OpenBeneathWalk(int root, TStringView path, bool followLast) {
    const std::string text = StrToUtf8(FileToSlash(path));
    if (text.starts_with('/')) return BeneathFailed(EXDEV);
    std::deque<std::string> pending = BeneathComponents(text);
    // The directories entered below root, innermost last: ".." steps back along them, so a
    // directory moved elsewhere meanwhile never becomes a way up and out.
    std::vector<TFileDescriptor> entered;
    const auto current = [&] { return entered.empty() ? root : entered.back().Get(); };
    std::string rootPath;
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == "..") {
            if (entered.empty()) return BeneathFailed(EXDEV);
            entered.pop_back();
            continue;
        }
        TFileDescriptor next(::openat(current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return TFileDescriptor();
        struct stat status;
        if (::fstat(next.Get(), &status) != 0) return TFileDescriptor();
        const bool last = pending.empty();
        if (S_ISLNK(status.st_mode) && (!last || followLast)) {
            if (++links > kMaxBeneathLinks) return BeneathFailed(ELOOP);
            std::string target;
            if (!ReadLinkAt(next.Get(), target)) return TFileDescriptor();
            if (target.starts_with('/')) {
                if (rootPath.empty()) rootPath = ReadLinkPath(DescriptorProcPath(root));
                if (rootPath.empty()) return BeneathFailed(EXDEV);
                const std::string prefix = rootPath == "/" ? rootPath : rootPath + "/";
                // A link may name the root by another path to it (a linked folder above it): what
                // that path resolves to decides. Whatever it names is still walked from root.
                if (target != rootPath && !target.starts_with(prefix)) {
                    std::error_code error;
                    std::string resolved = std::filesystem::weakly_canonical(target, error).string();
                    if (error || (resolved != rootPath && !resolved.starts_with(prefix))) return BeneathFailed(EXDEV);
                    target = std::move(resolved);
                }
                target.erase(0, std::min(target.size(), prefix.size()));
                entered.clear();
            }
            std::deque<std::string> parts = BeneathComponents(target);
            pending.insert(pending.begin(), parts.begin(), parts.end());
            continue;
        }
        if (last) return next;
        if (!S_ISDIR(status.st_mode)) return BeneathFailed(ENOTDIR);
        entered.push_back(std::move(next));
    }
    return ReopenedHere(current());
}

TFileDescriptor OpenBeneath(int root, TStringView path, bool followLast) {
    if (!gNoOpenat2.load(std::memory_order_relaxed)) {
        std::string name = StrToUtf8(FileToSlash(path));
        if (name.empty()) name = ".";
        open_how how{};
        how.flags = O_PATH | O_CLOEXEC | (followLast ? 0 : O_NOFOLLOW);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, root, name.c_str(), &how, sizeof how);
        if (fd >= 0) return TFileDescriptor(static_cast<int>(fd));
        const int error = errno;
        if (error == ENOSYS) gNoOpenat2.store(true, std::memory_order_relaxed);
        // EXDEV also stands for an absolute link, which the walk follows where it stays inside;
        // EAGAIN for a rename seen during the resolution. The others are a kernel or a filter that
        // takes the call but not these flags.
        if (error != ENOSYS && error != EXDEV && error != EAGAIN && error != EINVAL && error != E2BIG && error != EPERM)
            return BeneathFailed(error);
    }
    return OpenBeneathWalk(root, path, followLast);
}

TString DescriptorPath(int fd, TStringView name) {
    TString path = Utf8ToStr(DescriptorProcPath(fd));
    if (!name.empty()) path += u"/" + TString(name);
    return path;
}

TString DescriptorTarget(int fd) { return Utf8ToStr(ReadLinkPath(DescriptorProcPath(fd))); }

bool DeleteTreeAt(int directory, TStringView name) { return DeleteTreeBelow(directory, StrToUtf8(name)); }

}  // namespace molvex

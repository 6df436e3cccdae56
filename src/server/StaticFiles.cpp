/*
 * Turns a request path into an open file under a root directory and answers with it, whole or in
 * part. NormaliseWebPath yields the decoded path; OpenStaticFile opens it first and then judges
 * the open descriptor, not the name, by its type and real path. Descriptor, size and root-relative
 * real path travel in a TStaticFile, from which SendStaticFile takes the content type and, through
 * ParseByteRange, the bytes to send. A failed open leaves the TStaticFile closed, so the result
 * must be checked before sending.
 */
#include "server/StaticFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "foundation/UtilUrl.h"

namespace molvex {

namespace {

constexpr int kStatusOk = 200;
constexpr int kStatusPartial = 206;
constexpr int kStatusRangeNotSatisfiable = 416;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only A to Z, whatever the locale; bytes beyond ASCII must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A run of decimal digits; false when empty, not all digits, or beyond 64 bits (overflow set).
bool ParseDecimal(std::string_view text, uint64_t& value, bool& overflow) {
    overflow = false;
    value = 0;
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently: after
        // 1844674407370955161 a digit 5 still fits, a 6 does not. Overflow pins value at
        // UINT64_MAX, which keeps this test true for later digits, and the function still returns
        // true, so callers go on with a huge number.
        if (value > (UINT64_MAX - digit) / 10) {
            overflow = true;
            value = UINT64_MAX;
        } else if (!overflow) {
            value = value * 10 + digit;
        }
    }
    return true;
}

// The path of an open descriptor as the kernel knows it: every link resolved.
bool DescriptorPath(int fd, std::string& path) {
    char buffer[PATH_MAX + 1];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminating NUL; only the returned length bounds the path.
    const ssize_t got = ::readlink(link.c_str(), buffer, PATH_MAX);
    if (got <= 0) return false;
    path.assign(buffer, static_cast<size_t>(got));
    return true;
}

// Opens without waiting on a FIFO or a device; the type is checked right after.
int OpenForReading(int directoryFd, const char* name) {
    return ::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

}  // namespace

bool NormaliseWebPath(std::string_view requestPath, std::string& path) {
    std::string decoded;
    decoded.reserve(requestPath.size());
    for (size_t i = 0; i < requestPath.size(); ++i) {
        char c = requestPath[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%41" becomes "A", while a trailing "%4" is
            // refused.
            if (i + 2 >= requestPath.size()) return false;
            const int high = HexDigitValue(requestPath[i + 1]);
            const int low = HexDigitValue(requestPath[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            // Steps over the digits so that the decoded character is not looked at again: "%2541"
            // gives "%41", not "A".
            i += 2;
        }
        // The file is opened through a C string, which a NUL would cut short.
        if (c == '\0') return false;
        decoded += c;
    }
    // Splitting comes after decoding, so escaped dots and slashes act like plain ones:
    // "/a/%2e%2e/b" becomes "/b". The segments are views into decoded, which must not change until
    // path is built.
    std::vector<std::string_view> segments;
    std::string_view rest(decoded);
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    // Written only once the whole request path has passed; a refusal leaves the caller's string as
    // it was.
    path.clear();
    for (std::string_view segment : segments) {
        path += '/';
        path += segment;
    }
    if (path.empty()) path = "/";
    return true;
}

std::string_view StaticContentType(std::string_view fileName) {
    // The array size must match the entries: too small does not compile, too large leaves empty
    // pairs that would match a name ending in a dot.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kTypes{{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"css", "text/css"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"md", "text/markdown"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"bmp", "image/bmp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"eot", "application/vnd.ms-fontobject"},
        {"wasm", "application/wasm"},
        {"pdf", "application/pdf"},
        {"zip", "application/zip"},
        {"gz", "application/gzip"},
        {"tar", "application/x-tar"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"ogg", "audio/ogg"},
        {"wav", "audio/wav"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    }};
    // Directories are cut off first, so a dot in a directory name is not taken for an extension.
    const size_t slash = fileName.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot alone starts no extension, so ".html" gets the default type. Only the last dot
    // counts: "a.tar.gz" is looked up as "gz".
    if (dot != std::string_view::npos && dot > 0) {
        const std::string_view extension = name.substr(dot + 1);
        for (const auto& [known, type] : kTypes)
            if (SameAscii(known, extension)) return type;
    }
    return "application/octet-stream";
}

TByteRange ParseByteRange(std::string_view header, uint64_t size, uint64_t& offset, uint64_t& length) {
    // Offset and length start as the whole file and change only for brPart. With 1000 bytes,
    // "bytes=-200" gives offset 800, length 200; "bytes=500-" gives offset 500, length 500.
    offset = 0;
    length = size;
    header = Trimmed(header);
    const size_t equals = header.find('=');
    if (equals == std::string_view::npos || !SameAscii(Trimmed(header.substr(0, equals)), "bytes"))
        return TByteRange::brWhole;
    const std::string_view range = Trimmed(header.substr(equals + 1));
    if (range.find(',') != std::string_view::npos) return TByteRange::brWhole;
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return TByteRange::brWhole;
    const std::string_view first = Trimmed(range.substr(0, dash));
    const std::string_view last = Trimmed(range.substr(dash + 1));
    uint64_t from = 0;
    uint64_t to = 0;
    bool fromOverflow = false;
    bool toOverflow = false;
    if (first.empty()) {
        // The last n bytes.
        if (!ParseDecimal(last, to, toOverflow)) return TByteRange::brWhole;
        if (to == 0 || size == 0) return TByteRange::brUnsatisfiable;
        // A suffix longer than the file is cut to all of it, which also keeps the subtraction
        // below from wrapping.
        length = to < size ? to : size;
        offset = size - length;
        return TByteRange::brPart;
    }
    if (!ParseDecimal(first, from, fromOverflow)) return TByteRange::brWhole;
    if (last.empty()) {
        // An open end becomes the largest number, which the clamp below brings down to the last
        // byte.
        to = UINT64_MAX;
    } else {
        if (!ParseDecimal(last, to, toOverflow)) return TByteRange::brWhole;
        // Tested before the size, so a reversed range such as "9-5" yields the whole file even
        // when it starts behind the end.
        if (to < from) return TByteRange::brWhole;
    }
    // Also catches every start in an empty file, so size - 1 below cannot wrap.
    if (from >= size) return TByteRange::brUnsatisfiable;
    if (to >= size) to = size - 1;
    offset = from;
    length = to - from + 1;
    return TByteRange::brPart;
}

TStaticFile::~TStaticFile() { Close(); }

// Resetting FFd keeps a later Close or the destructor from closing a descriptor number that may by
// then belong to something else.
void TStaticFile::Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    FSize = 0;
    FRealPath.clear();
}

bool OpenStaticFile(std::string_view root, std::string_view path, TStaticFile& file) {
    file.Close();
    if (root.empty() || path.empty() || path[0] != '/') return false;
    char* resolved = ::realpath(std::string(root).c_str(), nullptr);
    if (resolved == nullptr) return false;
    std::string realRoot(resolved);
    std::free(resolved);
    // The prefix test below expects the separator right after the root, so the root must not end
    // in one; "/" itself is kept.
    if (realRoot.size() > 1 && realRoot.back() == '/') realRoot.pop_back();

    const std::string full = realRoot + std::string(path);
    int fd = OpenForReading(AT_FDCWD, full.c_str());
    struct stat status {};
    if (fd >= 0 && ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        int index = -1;
        for (const char* name : {"index.html", "index.htm"}) {
            // Looked up relative to the open directory, so renaming its path meanwhile changes
            // nothing. The second name is tried only if the first cannot be opened.
            index = OpenForReading(fd, name);
            if (index >= 0) break;
        }
        ::close(fd);
        fd = index;
        if (fd >= 0 && ::fstat(fd, &status) != 0) status.st_mode = 0;
    }
    if (fd < 0) return false;
    std::string real;
    // The separator check stops a sibling with the same prefix: for root "/srv/web",
    // "/srv/website/a" has "s" where "/" must stand.
    const bool inside =
        DescriptorPath(fd, real) && (realRoot == "/" ? real.size() > 1 && real[0] == '/'
                                                     : real.size() > realRoot.size() + 1 &&
                                                           real.starts_with(realRoot) && real[realRoot.size()] == '/');
    if (!inside || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait; the flag only kept the open from hanging on a FIFO.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here the TStaticFile owns the descriptor; the failure paths above close it themselves.
    file.FFd = fd;
    file.FSize = static_cast<uint64_t>(status.st_size);
    file.FRealPath = realRoot == "/" ? real : real.substr(realRoot.size());
    return true;
}

bool SendStaticFile(THttpServerContext& context, const TStaticFile& file, std::string& contentType, uint64_t& length) {
    // Based on the real path, so a directory request answered by its "index.html" is sent as
    // "text/html", and a link gets the type of its target.
    contentType = std::string(StaticContentType(file.RealPath()));
    context.SetResponseHeader("Accept-Ranges", "bytes");
    uint64_t offset = 0;
    const std::string range = context.RequestHeader("Range");
    switch (range.empty() ? TByteRange::brWhole : ParseByteRange(range, file.Size(), offset, length)) {
        case TByteRange::brWhole:
            offset = 0;
            length = file.Size();
            context.SetStatusCode(kStatusOk);
            break;
        case TByteRange::brPart:
            context.SetStatusCode(kStatusPartial);
            // The last position is inclusive: offset 800 and length 200 of 1000 bytes give "bytes
            // 800-999/1000".
            context.SetResponseHeader("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                           std::to_string(offset + length - 1) + "/" +
                                                           std::to_string(file.Size()));
            break;
        case TByteRange::brUnsatisfiable:
            // No file bytes go out, so the values reported to the caller are emptied too.
            contentType.clear();
            length = 0;
            context.SetStatusCode(kStatusRangeNotSatisfiable);
            context.SetResponseHeader("Content-Range", "bytes */" + std::to_string(file.Size()));
            return context.SendEmpty();
    }
    return context.SendFileResponse(contentType, file.Fd(), offset, length);
}

}  // namespace molvex

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/HttpServerContext.h"

namespace molvex {

// The request path as the one path that both the web directory test and the file lookup use:
// percent escapes decoded once, empty and "." segments dropped, ".." taking back the segment before
// it. The result begins with "/" and, unless it is the root "/", has no "/" at its end. False, for a
// 404, on a ".." above the root, a NUL, or an escape that is not "%" and two hexadecimal digits.
bool NormaliseWebPath(std::string_view requestPath, std::string& path);

// The content type of a file by its name's extension (case ignored); "application/octet-stream"
// for one not in the table.
std::string_view StaticContentType(std::string_view fileName);

enum class TByteRange { brWhole, brPart, brUnsatisfiable };
// The part of a file of size bytes that a "Range" header asks for. One range of bytes ("a-b",
// "a-", "-n") is a part; several ranges, another unit or a header that does not parse ask for the
// whole file; a range that starts at or behind the end (or a suffix of a file without bytes) is
// unsatisfiable.
TByteRange ParseByteRange(std::string_view header, uint64_t size, uint64_t& offset, uint64_t& length);

// A file opened for a static answer; closes it at its end.
class TStaticFile {
public:
    TStaticFile() = default;
    ~TStaticFile();
    TStaticFile(const TStaticFile&) = delete;
    TStaticFile& operator=(const TStaticFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    uint64_t Size() const { return FSize; }
    // Where the file really lies, relative to the root's real path: begins with "/".
    const std::string& RealPath() const { return FRealPath; }

private:
    friend bool OpenStaticFile(std::string_view root, std::string_view path, TStaticFile& file);
    void Close();

    int FFd = -1;
    uint64_t FSize = 0;
    std::string FRealPath;
};

// Opens the regular file that the normalised path names under root: a directory gives its
// "index.html", else its "index.htm" (no listing). False when there is none, or when the real path
// of what was opened lies outside root's real path (a link leading out). The real path is read
// from the open descriptor, so a link swapped in after the check cannot redirect the answer.
bool OpenStaticFile(std::string_view root, std::string_view path, TStaticFile& file);

// Answers with the opened file, honouring one byte range of the "Range" header: 200 with the
// whole file, 206 with the part and "Content-Range", or 416 with "Content-Range: bytes */<size>"
// and no body. contentType and length tell what went out, for the log.
bool SendStaticFile(THttpServerContext& context, const TStaticFile& file, std::string& contentType, uint64_t& length);

}  // namespace molvex

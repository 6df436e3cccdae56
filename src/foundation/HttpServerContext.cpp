#include "foundation/HttpServerContext.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" that is not followed by two hexadecimal digits stays as it is.
std::string PercentDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    return bytes;
}

}  // namespace

std::string SharedBodyText(const THttpSharedBody& body) {
    size_t size = 0;
    for (const auto& part : body) size += part ? part->size() : 0;
    std::string text;
    text.reserve(size);
    for (const auto& part : body)
        if (part) text += *part;
    return text;
}

bool THttpServerContext::SendSharedResponse(std::string_view contentType, const THttpSharedBody& body) {
    return SendResponse(contentType, SharedBodyText(body));
}

bool THttpServerContext::SendFileResponse(std::string_view contentType, int fd, uint64_t offset, uint64_t length) {
    std::string body(length, '\0');
    size_t done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, body.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return SendResponse(contentType, body);
}

TStringList THttpServerContext::PathSegments() const {
    const std::string path = RequestPath();
    TStringList segments;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start)
            segments.push_back(Utf8ToStr(PercentDecode(std::string_view(path).substr(start, end - start))));
        start = end + 1;
    }
    return segments;
}

}  // namespace molvex

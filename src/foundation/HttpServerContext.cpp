/*
 * Supplies the base behaviour of a request context: both special ways of sending gather the whole
 * body in memory and pass it to SendResponse, and the request path is split into decoded segments.
 */
#include "foundation/HttpServerContext.h"

#include <unistd.h>

#include <cerrno>

#include "foundation/UtilString.h"
#include "foundation/UtilUrl.h"

namespace molvex {

std::string SharedBodyText(const THttpSharedBody& body) {
    size_t size = 0;
    // Null parts are allowed and add nothing; summing the sizes first means the text is allocated
    // once.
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
        // Zero means the file ended before length bytes were read; nothing has been sent by then.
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
        // Splitting comes before decoding, so an escaped slash stays inside its segment:
        // "/a%2Fb/c" gives "a/b" and "c".
        if (end > start)
            segments.push_back(Utf8ToStr(PercentDecode(std::string_view(path).substr(start, end - start), false)));
        start = end + 1;
    }
    return segments;
}

}  // namespace molvex

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

// The lines of a request body, held as the body's own bytes and the offset where each line
// begins: a body of a million short lines costs a few megabytes, not a string per line. Lines end
// at CR LF, LF or CR; a leading byte-order mark is skipped. The object does not copy the body,
// which must outlive it (the request context keeps it for the whole request).
class TRequestBodyLines {
public:
    TRequestBodyLines() = default;
    explicit TRequestBodyLines(std::string_view body);

    // The body's first line, without splitting the rest.
    static std::string_view FirstLine(std::string_view body);
    // The body without its byte-order mark.
    static std::string_view WithoutBom(std::string_view body);
    // Reads the line that begins at position (a body without its byte-order mark) and moves
    // position to the next line. False at the end of the body.
    static bool NextLine(std::string_view body, size_t& position, std::string_view& line);

    size_t Count() const { return FStarts.size() - 1; }
    bool Empty() const { return Count() == 0; }
    // A line's UTF-8 bytes, without its line break.
    std::string_view Bytes(size_t index) const;
    // A line as text; invalid UTF-8 becomes U+FFFD.
    TString operator[](size_t index) const;
    // The split body, without its byte-order mark.
    std::string_view Body() const { return FBody; }

private:
    std::string_view FBody;
    // Where each line begins, and behind them where a next line would begin.
    std::vector<size_t> FStarts{0};
};

}  // namespace molvex

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "foundation/UtilEncoding.h"

namespace molvex {

// Reads a text file line by line, decoding it block by block, so a large import never holds
// more than one block of the file beside the line being read. A line is held up to a bound: a
// longer one ends the reading, and is read on to its end in blocks only to tell its length.
class TTextReader {
public:
    // The longest line read when the reader is given no other bound, in characters.
    static constexpr size_t kMaxLineLength = 1024 * 1024;

    explicit TTextReader(size_t maxLineLength = kMaxLineLength);
    ~TTextReader();
    TTextReader(const TTextReader&) = delete;
    TTextReader& operator=(const TTextReader&) = delete;

    // A byte order mark at the start decides the coding and is skipped, also when a coding is
    // given; without one, the given coding holds, or ANSI when none is given. False when the file
    // cannot be opened for reading.
    bool Open(const TString& fileName, std::optional<TTextEncoding> encoding = std::nullopt);
    void Close();

    // The next line without its line break (CR, LF or CR LF). False at the end of the file: a last
    // line without a line break is still a line, an empty file has none. False too at a line
    // longer than the bound (LineTooLong), and at every call after it.
    bool ReadLine(TString& line);

    TTextEncoding Encoding() const { return FEncoding; }
    // True when reading failed after the file was opened; ReadLine then reported an early end.
    bool Failed() const { return FFailed; }
    // The number of the line ReadLine read last, counted from 1, the line too long included.
    int64_t LineNumber() const { return FLineNumber; }
    // True when reading ended at a line longer than the bound; LongLineLength is its length.
    bool LineTooLong() const { return FLongLineLength > 0; }
    int64_t LongLineLength() const { return FLongLineLength; }

private:
    bool ReadBytes(std::string& bytes, size_t minimum);
    bool Fill();

    size_t FMaxLineLength;
    int FFile = -1;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
    TEncodingConverterPtr FConverter;
    std::string FBytes;
    TString FText;
    size_t FPos = 0;
    bool FEnd = true;
    bool FFailed = false;
    // The last line ended with CR: a LF right after it belongs to that line break.
    bool FSkipLineFeed = false;
    int64_t FLineNumber = 0;
    int64_t FLongLineLength = 0;
};

}  // namespace molvex

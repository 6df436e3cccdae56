#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/TextReader.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// A text file cut into parts of about kBytes bytes, each beginning and ending at a line start, so
// that the threads of an import read, decode and split their parts at once. The cuts are found
// from the bytes around the nominal boundaries alone, which a coding allows when its CR and LF
// are code units of their own that no other character contains: the single-byte codings, UTF-8
// and UTF-16. UTF-7 carries a shift state from line to line and is read by TTextReader.
//
// The lines are those of TTextReader: a BOM at the start decides the coding and is skipped; CR,
// LF and CR LF end a line; a last line without a break is a line.
class TTextFileParts {
public:
    static constexpr size_t kBytes = 128 * 1024;

    TTextFileParts() = default;
    ~TTextFileParts();
    TTextFileParts(const TTextFileParts&) = delete;
    TTextFileParts& operator=(const TTextFileParts&) = delete;

    // False when the file cannot be opened or its coding cannot be cut. maxLineLength bounds the
    // lines a part holds, in characters.
    bool Open(const TString& fileName, std::optional<TTextEncoding> encoding,
              size_t maxLineLength = TTextReader::kMaxLineLength);
    TTextEncoding Encoding() const { return FEncoding; }
    // At least one part; the last one reads to the end of the file as it is when read.
    size_t Count() const { return FCount; }
    // Reads the part into bytes, whose range [begin, end) holds its lines with their breaks
    // (the last part's last line may have none). A line that starts in the part and runs on past
    // the bytes a line of maxLineLength characters can take is left out: the range ends before
    // it, and longLength is its whole length in characters, read in blocks to its end; 0 when
    // every line of the part ends in time. False when reading failed. Safe to call from several
    // threads at once.
    bool Read(size_t part, std::string& bytes, size_t& begin, size_t& end, int64_t& longLength) const;

private:
    // Appends the bytes from offset on until bytes holds size of them or the file ends (eof).
    bool Load(uint64_t from, size_t size, std::string& bytes, bool& eof) const;
    bool IsBreak(const std::string& bytes, size_t at, char16_t unit) const;
    // The characters of the line that starts at the offset, up to its break or the end of the file.
    bool LineLength(uint64_t offset, int64_t& length) const;

    int FFile = -1;
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
    size_t FUnit = 1;
    bool FBigEndian = false;
    uint64_t FBegin = 0;
    size_t FCount = 1;
    // The most bytes a line of the longest length takes in the coding, and one character more.
    size_t FMaxLineBytes = 0;
};

// The lines of decoded text, as offset and length pairs, by the same breaks.
struct TTextLine {
    uint32_t Begin = 0;
    uint32_t Length = 0;
};
void SplitTextLines(TStringView text, std::vector<TTextLine>& lines);

}  // namespace molvex

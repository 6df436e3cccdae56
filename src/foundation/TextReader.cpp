#include "foundation/TextReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr size_t kBlockSize = 65536;

// The first position from start on where text holds a CR or LF, or its size. Four units at a time
// are read as one 64-bit word: a part equal to the break becomes zero after the exclusive or, and
// subtracting one from each part then sets the top bit of the lowest zero part (borrows only run
// upwards); a part at or above 0x8000 is masked out by its own top bit. Lines are mostly several
// words long, and the tabs between their fields must not stop the scan as a test for control
// characters would.
size_t FindLineBreak(const char16_t* text, size_t start, size_t size) {
    constexpr uint64_t kUnits = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
    constexpr uint64_t kLineFeeds = u'\n' * kUnits, kReturns = u'\r' * kUnits;
    for (; start + 4 <= size; start += 4) {
        uint64_t word;
        std::memcpy(&word, text + start, sizeof word);
        const uint64_t feeds = word ^ kLineFeeds, returns = word ^ kReturns;
        if ((((feeds - kUnits) & ~feeds) | ((returns - kUnits) & ~returns)) & kTops) break;
    }
    while (start < size && text[start] != u'\n' && text[start] != u'\r') ++start;
    return start;
}

}  // namespace

TTextReader::TTextReader(size_t maxLineLength) : FMaxLineLength(maxLineLength) {}

TTextReader::~TTextReader() { Close(); }

void TTextReader::Close() {
    if (FFile >= 0) ::close(FFile);
    FFile = -1;
    FConverter.reset();
    FBytes.clear();
    FBytes.shrink_to_fit();
    FText.clear();
    FText.shrink_to_fit();
    FPos = 0;
    FEnd = true;
    FSkipLineFeed = false;
}

// Appends to bytes until it holds at least minimum bytes or the file ends.
bool TTextReader::ReadBytes(std::string& bytes, size_t minimum) {
    while (bytes.size() < minimum) {
        const size_t used = bytes.size();
        bytes.resize(used + kBlockSize);
        const ssize_t count = ::read(FFile, bytes.data() + used, kBlockSize);
        if (count < 0 && errno == EINTR) {
            bytes.resize(used);
            continue;
        }
        bytes.resize(used + static_cast<size_t>(count > 0 ? count : 0));
        if (count < 0) {
            FFailed = true;
            return false;
        }
        if (count == 0) return false;
    }
    return true;
}

bool TTextReader::Open(const TString& fileName, std::optional<TTextEncoding> encoding) {
    Close();
    FFailed = false;
    FFile = ::open(StrToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (FFile < 0) return false;
    struct stat info;
    if (::fstat(FFile, &info) != 0 || S_ISDIR(info.st_mode)) {
        Close();
        return false;
    }
    // The longest byte order mark has three bytes.
    ReadBytes(FBytes, 3);
    if (FFailed) {
        Close();
        return false;
    }
    size_t bomLength = 0;
    FEncoding = EncodingFromBom(FBytes, bomLength).value_or(encoding.value_or(TTextEncoding::teAnsi));
    FBytes.erase(0, bomLength);
    FConverter = NewEncodingConverter(FEncoding);
    FEnd = false;
    FLineNumber = 0;
    FLongLineLength = 0;
    return true;
}

// Decodes the next block into FText, which the caller has used up. False at the end of the file.
bool TTextReader::Fill() {
    FText.clear();
    FPos = 0;
    while (FText.empty() && !FEnd) {
        if (FBytes.empty()) FEnd = !ReadBytes(FBytes, 1);
        DecodeAppend(*FConverter, FBytes, FEnd, FText);
        FBytes.clear();
    }
    return !FText.empty();
}

bool TTextReader::ReadLine(TString& line) {
    line.clear();
    if (FFile < 0 || LineTooLong()) return false;
    if (FSkipLineFeed) {
        if (FPos == FText.size()) Fill();
        if (FPos < FText.size() && FText[FPos] == u'\n') ++FPos;
        FSkipLineFeed = false;
    }
    bool found = false;
    // The units of the line so far, those past the bound counted but not kept.
    size_t length = 0;
    for (;;) {
        if (FPos == FText.size() && !Fill()) break;
        found = true;
        // Not find_first_of, which tries each character against the set, several times slower on
        // the lines of a large import.
        const size_t stop = FindLineBreak(FText.data(), FPos, FText.size());
        if (length + (stop - FPos) <= FMaxLineLength) line.append(FText, FPos, stop - FPos);
        length += stop - FPos;
        FPos = stop;
        if (stop == FText.size()) continue;
        FSkipLineFeed = FText[stop] == u'\r';
        ++FPos;
        break;
    }
    if (!found) return false;
    ++FLineNumber;
    if (length <= FMaxLineLength) return true;
    FLongLineLength = static_cast<int64_t>(length);
    line.clear();
    return false;
}

}  // namespace molvex

#include "model/tables/TableTextParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();
// Past the nominal end a part reads this much at once: most lines end within it.
constexpr size_t kReadAhead = 4096;
constexpr size_t kReadMinimum = 65536;

}  // namespace

TTextFileParts::~TTextFileParts() {
    if (FFile >= 0) ::close(FFile);
}

bool TTextFileParts::Open(const TString& fileName, std::optional<TTextEncoding> encoding, size_t maxLineLength) {
    FFile = ::open(StrToUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (FFile < 0) return false;
    struct stat info;
    if (::fstat(FFile, &info) != 0 || S_ISDIR(info.st_mode)) return false;
    std::string head;
    bool eof = false;
    if (!Load(0, 3, head, eof)) return false;
    size_t bomLength = 0;
    FEncoding = EncodingFromBom(head, bomLength).value_or(encoding.value_or(TTextEncoding::teAnsi));
    if (FEncoding == TTextEncoding::teUtf7) return false;
    FBegin = bomLength;
    FUnit = FEncoding == TTextEncoding::teUtf16LE || FEncoding == TTextEncoding::teUtf16BE ? 2 : 1;
    FBigEndian = FEncoding == TTextEncoding::teUtf16BE;
    // Four bytes of UTF-8 decode to one character at least, however broken; the other codings take
    // one unit a character.
    FMaxLineBytes = (maxLineLength + 1) * (FEncoding == TTextEncoding::teUtf8 ? 4 : FUnit);
    const auto size = static_cast<uint64_t>(info.st_size);
    FCount = size > FBegin ? static_cast<size_t>((size - FBegin + kBytes - 1) / kBytes) : 1;
    return true;
}

bool TTextFileParts::Load(uint64_t from, size_t size, std::string& bytes, bool& eof) const {
    while (!eof && bytes.size() < size) {
        const size_t used = bytes.size();
        // To the end of the file in growing reads; else what is asked, a little more at least.
        const size_t want = size == kNone ? std::max(kReadMinimum, used) : std::max(size - used, kReadAhead);
        bytes.resize(used + want);
        const ssize_t count = ::pread(FFile, bytes.data() + used, want, static_cast<off_t>(from + used));
        if (count < 0 && errno == EINTR) {
            bytes.resize(used);
            continue;
        }
        bytes.resize(used + static_cast<size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0) return false;
        if (count == 0) eof = true;
    }
    return true;
}

bool TTextFileParts::IsBreak(const std::string& bytes, size_t at, char16_t unit) const {
    if (FUnit == 1) return bytes[at] == static_cast<char>(unit);
    const auto low = static_cast<unsigned char>(bytes[at + (FBigEndian ? 1 : 0)]);
    const auto high = static_cast<unsigned char>(bytes[at + (FBigEndian ? 0 : 1)]);
    return high == 0 && low == unit;
}

bool TTextFileParts::LineLength(uint64_t offset, int64_t& length) const {
    length = 0;
    const TEncodingConverterPtr converter = NewEncodingConverter(FEncoding);
    std::string bytes;
    TString text;
    for (uint64_t at = offset;; at += bytes.size()) {
        bytes.clear();
        bool eof = false;
        if (!Load(at, kReadMinimum, bytes, eof)) return false;
        text.clear();
        DecodeAppend(*converter, bytes, eof, text);
        const size_t stop = text.find_first_of(u"\r\n");
        length += static_cast<int64_t>(stop == TString::npos ? text.size() : stop);
        if (stop != TString::npos || eof) return true;
    }
}

bool TTextFileParts::Read(size_t part, std::string& bytes, size_t& begin, size_t& end, int64_t& longLength) const {
    bytes.clear();
    begin = end = 0;
    longLength = 0;
    const uint64_t nominal = FBegin + static_cast<uint64_t>(part) * kBytes;
    // From one unit before the nominal start, which tells whether a line starts there.
    const uint64_t from = part == 0 ? FBegin : nominal - FUnit;
    const size_t start = static_cast<size_t>(nominal - from);
    const size_t stop = start + kBytes;
    const bool last = part + 1 >= FCount;
    bool eof = false;
    const auto ensure = [&](size_t size) { return bytes.size() >= size || Load(from, size, bytes, eof); };
    // The first line start at or after position (past the first break from one unit before it,
    // CR LF being one break), the end of the file when no break follows, or kNone when no break
    // lies before limit.
    const auto lineStart = [&](size_t position, size_t limit, size_t& result) {
        for (size_t at = position - FUnit;; at += FUnit) {
            if (at >= limit) {
                result = kNone;
                return true;
            }
            if (!ensure(at + FUnit)) return false;
            if (bytes.size() < at + FUnit) {
                result = bytes.size();
                return true;
            }
            if (IsBreak(bytes, at, u'\n')) {
                result = at + FUnit;
                return true;
            }
            if (IsBreak(bytes, at, u'\r')) {
                if (!ensure(at + 2 * FUnit)) return false;
                const bool feed = bytes.size() >= at + 2 * FUnit && IsBreak(bytes, at + FUnit, u'\n');
                result = at + (feed ? 2 : 1) * FUnit;
                return true;
            }
        }
    };
    if (!ensure(last ? kNone : stop + kReadAhead)) return false;
    if (part > 0) {
        // A line that starts at or after the nominal end begins the next part, and this part is
        // empty: the scan stops there, so a line of many parts is scanned once.
        if (!lineStart(start, last ? kNone : stop - FUnit, begin)) return false;
        if (begin == kNone) {
            begin = 0;
            return true;
        }
    }
    if (last) {
        end = bytes.size();
    } else if (!lineStart(stop, stop + FMaxLineBytes, end)) {
        return false;
    } else if (end == kNone) {
        // The line that runs past the nominal end is too long for its break to be looked for
        // further: the part ends where that line starts, after the last break before the end.
        end = stop - FUnit;
        while (end > begin && !IsBreak(bytes, end - FUnit, u'\n') && !IsBreak(bytes, end - FUnit, u'\r')) end -= FUnit;
        if (!LineLength(from + end, longLength)) return false;
    }
    begin = std::min(begin, end);
    return true;
}

void SplitTextLines(TStringView text, std::vector<TTextLine>& lines) {
    lines.clear();
    const char16_t* const data = text.data();
    const size_t size = text.size();
    constexpr uint64_t kUnits = 0x0001000100010001ull, kTops = 0x8000800080008000ull;
    constexpr uint64_t kLineFeeds = u'\n' * kUnits, kReturns = u'\r' * kUnits;
    size_t start = 0;
    size_t at = 0;
    while (at < size) {
        // Four units at a time as one word, as TTextReader scans: a unit equal to the break turns
        // zero after the exclusive or, and the borrow of subtracting one sets its top bit.
        for (; at + 4 <= size; at += 4) {
            uint64_t word;
            std::memcpy(&word, data + at, sizeof word);
            const uint64_t feeds = word ^ kLineFeeds, returns = word ^ kReturns;
            if ((((feeds - kUnits) & ~feeds) | ((returns - kUnits) & ~returns)) & kTops) break;
        }
        while (at < size && data[at] != u'\n' && data[at] != u'\r') ++at;
        if (at == size) break;
        lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(at - start)});
        at += data[at] == u'\r' && at + 1 < size && data[at + 1] == u'\n' ? 2 : 1;
        start = at;
    }
    if (start < size) lines.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(size - start)});
}

}  // namespace molvex

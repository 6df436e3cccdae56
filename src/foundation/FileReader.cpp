/*
 * Reads tagged values from a file through a buffer: a tag byte tells the type, and the bytes after
 * it hold the value. The typed readers look at the tag with PeekTag, step over it once it fits,
 * and fetch the rest through ReadBytes, which calls Fill whenever the buffer runs out. The first
 * failure sticks: later reads return false and the first message is kept, so a caller may test
 * Failed() once after several reads.
 */
#include "foundation/FileReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/UtilEncoding.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr std::u16string_view kReadError = u"Stream read error";
constexpr std::u16string_view kInvalidValue = u"Invalid property value";

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// At least one byte, since a read into an empty buffer would get nothing and look like the end of
// the file.
TFileReader::TFileReader(TReadableFile& file, size_t bufferSize)
    : FFile(file), FBuffer(std::max<size_t>(bufferSize, 1)) {}

// Only the first message is kept. Emptying the buffer leaves no byte to take without Fill, which
// refuses after a failure.
void TFileReader::Fail(TString message) {
    if (FFailed) return;
    FFailed = true;
    FError = std::move(message);
    FPosition = FEnd = 0;
}

bool TFileReader::InvalidValue() {
    Fail(TString(kInvalidValue));
    return false;
}

// Overwrites the buffer from its start, so it may be called only when all bytes are used. The end
// of the file is a failure too, because a caller asks only when it expects another value.
bool TFileReader::Fill() {
    if (FFailed) return false;
    size_t got = 0;
    TString error;
    if (!FFile.Read(FBuffer.data(), FBuffer.size(), got, error) || got == 0) {
        Fail(TString(kReadError));
        return false;
    }
    FPosition = 0;
    FEnd = got;
    return true;
}

// Leaves the tag unread, which lets ReadInt64 and ReadDouble pass a value of a narrower type on to
// the next reader. Whoever accepts the tag steps over it.
bool TFileReader::PeekTag(uint8_t& tag) {
    if (FFailed) return false;
    if (FPosition == FEnd && !Fill()) return false;
    tag = static_cast<uint8_t>(FBuffer[FPosition]);
    return true;
}

bool TFileReader::ReadBytes(char* data, size_t size) {
    if (FFailed) return false;
    // A value may cross the end of the buffer: with 3 bytes left of 8 wanted, 3 are copied, the
    // buffer is refilled and 5 follow. On failure the target may be partly written.
    while (size > 0) {
        if (FPosition == FEnd && !Fill()) return false;
        const size_t count = std::min(size, FEnd - FPosition);
        std::memcpy(data, FBuffer.data() + FPosition, count);
        FPosition += count;
        data += count;
        size -= count;
    }
    return true;
}

bool TFileReader::ReadBytes(std::string& data, size_t size) {
    // Grows with what the file really holds, so a damaged length cannot make it reserve gigabytes.
    data.clear();
    if (FFailed) return false;
    while (size > 0) {
        if (FPosition == FEnd && !Fill()) return false;
        const size_t count = std::min(size, FEnd - FPosition);
        data.append(FBuffer.data() + FPosition, count);
        FPosition += count;
        size -= count;
    }
    return true;
}

template <typename T>
bool TFileReader::ReadLittleEndian(T& value) {
    using U = std::make_unsigned_t<T>;
    unsigned char bytes[sizeof(T)];
    if (!ReadBytes(reinterpret_cast<char*>(bytes), sizeof(T))) return false;
    // Built from the last byte down, so the result doesn't depend on the byte order of the host:
    // 34 12 gives 0x12, then 0x1234. The unsigned type keeps the sign bit out of the shifts.
    U bits = 0;
    for (size_t i = sizeof(T); i > 0; --i) bits = static_cast<U>((bits << 8) | bytes[i - 1]);
    value = static_cast<T>(bits);
    return true;
}

// Accepts three widths and extends the sign: the byte FF after ftInt8 gives -1. On failure the
// value is 0.
bool TFileReader::ReadIntegerSlowly(int32_t& value) {
    value = 0;
    uint8_t tag = 0;
    if (!PeekTag(tag)) return false;
    switch (static_cast<TFileValueTag>(tag)) {
        case TFileValueTag::ftInt8: {
            ++FPosition;
            int8_t v = 0;
            if (!ReadLittleEndian(v)) return false;
            value = v;
            return true;
        }
        case TFileValueTag::ftInt16: {
            ++FPosition;
            int16_t v = 0;
            if (!ReadLittleEndian(v)) return false;
            value = v;
            return true;
        }
        case TFileValueTag::ftInt32:
            ++FPosition;
            return ReadLittleEndian(value);
        default:
            return InvalidValue();
    }
}

bool TFileReader::ReadInt64Slowly(int64_t& value) {
    value = 0;
    uint8_t tag = 0;
    if (!PeekTag(tag)) return false;
    if (static_cast<TFileValueTag>(tag) == TFileValueTag::ftInt64) {
        ++FPosition;
        return ReadLittleEndian(value);
    }
    // The tag is still unread here, so ReadInteger takes the value from its start and rejects a
    // tag it doesn't know.
    int32_t small = 0;
    if (!ReadInteger(small)) return false;
    value = small;
    return true;
}

bool TFileReader::ReadDoubleSlowly(double& value) {
    value = 0;
    uint8_t tag = 0;
    if (!PeekTag(tag)) return false;
    if (static_cast<TFileValueTag>(tag) == TFileValueTag::ftDouble) {
        ++FPosition;
        uint64_t bits = 0;
        if (!ReadLittleEndian(bits)) return false;
        value = std::bit_cast<double>(bits);
        return true;
    }
    // A number stored as an integer is accepted as well. Beyond 2^53 the conversion may round.
    int64_t integer = 0;
    if (!ReadInt64(integer)) return false;
    value = static_cast<double>(integer);
    return true;
}

bool TFileReader::ReadBoolean(bool& value) {
    value = false;
    uint8_t tag = 0;
    if (!PeekTag(tag)) return false;
    // The tag is the value itself; no bytes follow it.
    switch (static_cast<TFileValueTag>(tag)) {
        case TFileValueTag::ftFalse:
            ++FPosition;
            return true;
        case TFileValueTag::ftTrue:
            ++FPosition;
            value = true;
            return true;
        default:
            return InvalidValue();
    }
}

bool TFileReader::ReadString(TString& value) {
    value.clear();
    uint8_t tag = 0;
    if (!PeekTag(tag)) return false;
    std::string bytes;
    switch (static_cast<TFileValueTag>(tag)) {
        case TFileValueTag::ftString:
        case TFileValueTag::ftLString: {
            ++FPosition;
            uint32_t length = 0;
            // ftString has a length of one byte, so at most 255 bytes of text; ftLString has one
            // of four bytes.
            if (static_cast<TFileValueTag>(tag) == TFileValueTag::ftString) {
                uint8_t shortLength = 0;
                if (!ReadLittleEndian(shortLength)) return false;
                length = shortLength;
            } else if (!ReadLittleEndian(length)) {
                return false;
            }
            if (!ReadBytes(bytes, length)) return false;
            // What the system writes is ASCII; other bytes come from files written elsewhere.
            if (IsAscii(bytes)) {
                value.assign(bytes.begin(), bytes.end());
            } else {
                value = DecodeText(bytes, TTextEncoding::teAnsi);
            }
            return true;
        }
        case TFileValueTag::ftWString: {
            ++FPosition;
            uint32_t count = 0;
            // The count is in 16-bit units, two bytes each. It is widened before doubling, as
            // 0x80000000 times 2 would wrap to 0 in 32 bits. The text is resized only after the
            // bytes have arrived, so a damaged count reserves nothing.
            if (!ReadLittleEndian(count) || !ReadBytes(bytes, 2 * static_cast<size_t>(count))) return false;
            value.resize(count);
            for (size_t i = 0; i < count; ++i) {
                // Low byte first: 41 00 gives 0x0041, the letter A.
                value[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
            }
            return true;
        }
        case TFileValueTag::ftUtf8String: {
            ++FPosition;
            uint32_t length = 0;
            // The length counts bytes, not characters: an e with an acute accent takes two.
            if (!ReadLittleEndian(length) || !ReadBytes(bytes, length)) return false;
            value = Utf8ToStr(bytes);
            return true;
        }
        default:
            return InvalidValue();
    }
}

}  // namespace molvex

#pragma once

#include <cstddef>
#include <cstdint>

namespace molvex {

// The tag byte in front of each value of an object file; multi-byte payloads are little-endian.
enum class TFileValueTag : uint8_t {
    ftInt8 = 2,
    ftInt16 = 3,
    ftInt32 = 4,
    ftString = 6,  // one-byte length, then the bytes
    ftFalse = 8,
    ftTrue = 9,
    ftLString = 12,  // four-byte length, then the bytes
    ftWString = 18,  // four-byte count, then UTF-16 code units
    ftInt64 = 19,
    ftUtf8String = 20,  // four-byte length, then UTF-8
    ftDouble = 21
};

// Both directions collect values in a buffer of this size.
constexpr size_t kFileStreamBufferSize = 64000;

}  // namespace molvex

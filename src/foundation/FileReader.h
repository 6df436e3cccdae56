#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/TypeFileStream.h"
#include "foundation/TypeString.h"

namespace molvex {

// Reads the tagged values of an object file through a buffer. A read answers false when the file
// ends inside a value ("Stream read error") or holds a value of another kind ("Invalid property
// value"); the first failure is kept, and every later read fails at once, so a loader may check
// after each value or once after a whole section.
class TFileReader {
public:
    explicit TFileReader(TReadableFile& file, size_t bufferSize = kFileStreamBufferSize);
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // Int8, Int16 or Int32. The numbers, which large files are made of (a table's records), are
    // decoded inline while the buffer holds the largest of them; the buffer's end and every other
    // case take the general path.
    bool ReadInteger(int32_t& value) {
        if (FEnd - FPosition >= kLargestNumber) {
            const char* in = FBuffer.data() + FPosition;
            switch (static_cast<TFileValueTag>(in[0])) {
                case TFileValueTag::ftInt8:
                    value = static_cast<int8_t>(in[1]);
                    FPosition += 2;
                    return true;
                case TFileValueTag::ftInt16:
                    value = LoadLittleEndian<int16_t>(in + 1);
                    FPosition += 3;
                    return true;
                case TFileValueTag::ftInt32:
                    value = LoadLittleEndian<int32_t>(in + 1);
                    FPosition += 5;
                    return true;
                default:
                    break;
            }
        }
        return ReadIntegerSlowly(value);
    }
    // Int64 or what ReadInteger takes.
    bool ReadInt64(int64_t& value) {
        if (FEnd - FPosition >= kLargestNumber &&
            static_cast<TFileValueTag>(FBuffer[FPosition]) != TFileValueTag::ftInt64) {
            int32_t small = 0;
            const bool read = ReadInteger(small);
            value = small;
            return read;
        }
        return ReadInt64Slowly(value);
    }
    // Double or what ReadInt64 takes.
    bool ReadDouble(double& value) {
        if (FEnd - FPosition >= kLargestNumber &&
            static_cast<TFileValueTag>(FBuffer[FPosition]) == TFileValueTag::ftDouble) {
            value = std::bit_cast<double>(LoadLittleEndian<uint64_t>(FBuffer.data() + FPosition + 1));
            FPosition += kLargestNumber;
            return true;
        }
        return ReadDoubleSlowly(value);
    }
    bool ReadBoolean(bool& value);
    // String and LString in windows-1252, WString, UTF8String.
    bool ReadString(TString& value);

    // Stops the reader with a message of the caller's (the first failure wins).
    void Fail(TString message);
    bool Failed() const { return FFailed; }
    const TString& Error() const { return FError; }

private:
    // A tag and eight bytes: Double and Int64.
    static constexpr size_t kLargestNumber = 9;

    template <typename T>
    static T LoadLittleEndian(const char* in) {
        if constexpr (std::endian::native == std::endian::little) {
            T value;
            std::memcpy(&value, in, sizeof(T));
            return value;
        } else {
            uint64_t bits = 0;
            for (size_t i = sizeof(T); i > 0; --i) bits = (bits << 8) | static_cast<unsigned char>(in[i - 1]);
            return static_cast<T>(bits);
        }
    }
    bool ReadIntegerSlowly(int32_t& value);
    bool ReadInt64Slowly(int64_t& value);
    bool ReadDoubleSlowly(double& value);
    bool Fill();
    bool PeekTag(uint8_t& tag);
    bool ReadBytes(char* data, size_t size);
    bool ReadBytes(std::string& data, size_t size);
    template <typename T>
    bool ReadLittleEndian(T& value);
    bool InvalidValue();

    TReadableFile& FFile;
    std::vector<char> FBuffer;
    // The unread bytes of the buffer; both 0 once the reader failed, so the inline reads step
    // aside for the general path, which answers the failure.
    size_t FPosition = 0;
    size_t FEnd = 0;
    bool FFailed = false;
    TString FError;
};

}  // namespace molvex

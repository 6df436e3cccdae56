#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/FileSystem.h"
#include "foundation/TypeFileStream.h"
#include "foundation/TypeString.h"

namespace molvex {

// Writes the tagged values of an object file. Values are collected in the buffer and handed to
// the file whenever it is full. The first failure is kept and every later write does nothing, so
// a caller writes all its values and asks once, at Close, whether they reached the disk.
class TFileWriter {
public:
    explicit TFileWriter(TWritableFile& file, size_t bufferSize = kFileStreamBufferSize);
    // Writes nothing: buffered values reach the file only through Flush or Close, where a
    // failure can still be reported.
    ~TFileWriter();
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // The smallest of Int8, Int16 and Int32 that holds the value; beyond 32 bits Int64. Numbers
    // are what large files are made of (a table's records), so while the buffer has room for the
    // largest of them they go straight into it, inline; the buffer's edge takes the general path.
    void WriteInteger(int32_t value) {
        if (HasRoom(kLargestNumber)) {
            FUsed += EncodeInteger(FBuffer.data() + FUsed, value);
            return;
        }
        WriteIntegerSlowly(value);
    }
    void WriteInteger(int64_t value) {
        if (HasRoom(kLargestNumber)) {
            FUsed += EncodeInteger(FBuffer.data() + FUsed, value);
            return;
        }
        WriteIntegerSlowly(value);
    }
    void WriteBoolean(bool value);
    void WriteDouble(double value) {
        if (HasRoom(kLargestNumber)) {
            char* out = FBuffer.data() + FUsed;
            out[0] = static_cast<char>(TFileValueTag::ftDouble);
            StoreLittleEndian(out + 1, std::bit_cast<uint64_t>(value));
            FUsed += kLargestNumber;
            return;
        }
        WriteDoubleSlowly(value);
    }
    // String or LString for ASCII, UTF8String for mostly Latin text, WString when UTF-8 would
    // not be shorter than UTF-16 (and for the empty text).
    void WriteString(TStringView value);

    bool Flush();
    // Flushes, syncs and closes the file: true only when every value written so far is on disk.
    // The file is closed also after a failure. Without sync the values are only handed to the
    // operating system: for files that are made durable together later (TFileSystem::SyncFiles).
    bool Close(bool sync = true);

    // Stops the writer with a message of the caller's (the first failure wins).
    void Fail(TString message);
    bool Failed() const { return FFailed; }
    const TString& Error() const { return FError; }

private:
    // A tag and eight bytes: Double and Int64.
    static constexpr size_t kLargestNumber = 9;

    bool HasRoom(size_t size) const { return FCapacity - FUsed >= size && !FFailed && !FClosed; }
    template <typename T>
    static void StoreLittleEndian(char* out, T value) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &value, sizeof(T));
        } else {
            for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
        }
    }
    // The bytes of the value (tag first) at out; answers how many.
    static size_t EncodeInteger(char* out, int32_t value) {
        if (value >= -128 && value <= 127) {
            out[0] = static_cast<char>(TFileValueTag::ftInt8);
            out[1] = static_cast<char>(value);
            return 2;
        }
        if (value >= -32768 && value <= 32767) {
            out[0] = static_cast<char>(TFileValueTag::ftInt16);
            StoreLittleEndian(out + 1, static_cast<int16_t>(value));
            return 3;
        }
        out[0] = static_cast<char>(TFileValueTag::ftInt32);
        StoreLittleEndian(out + 1, value);
        return 5;
    }
    static size_t EncodeInteger(char* out, int64_t value) {
        if (value >= INT32_MIN && value <= INT32_MAX) return EncodeInteger(out, static_cast<int32_t>(value));
        out[0] = static_cast<char>(TFileValueTag::ftInt64);
        StoreLittleEndian(out + 1, value);
        return 9;
    }
    // Values at the buffer's edge, where the buffer is handed to the file part way through one.
    void WriteIntegerSlowly(int32_t value);
    void WriteIntegerSlowly(int64_t value);
    void WriteDoubleSlowly(double value);
    void Put(const char* data, size_t size);
    void PutTag(TFileValueTag tag);
    template <typename T>
    void PutLittleEndian(T value);

    TWritableFile& FFile;
    size_t FCapacity;
    // FCapacity bytes, of which the first FUsed wait for the file.
    std::string FBuffer;
    size_t FUsed = 0;
    bool FClosed = false;
    bool FFailed = false;
    TString FError;
};

}  // namespace molvex

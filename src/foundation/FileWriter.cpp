/*
 * Encodes integers, booleans, doubles and text as a tag byte followed by little-endian data, and
 * moves the bytes through one buffer to a TWritableFile. The inline writers of the header store
 * straight into the buffer while HasRoom allows; otherwise the general paths here end in Put,
 * which flushes when the buffer is full. Both routes must produce the same bytes, or a file's
 * content would depend on where a value fell in the buffer. Fail is the shared stop: once it has
 * run, Put drops data and Flush answers false. Close comes last, since a later write counts as a
 * failure.
 */
#include "foundation/FileWriter.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr std::u16string_view kWriteError = u"Stream write error";

bool IsAscii(TStringView text) {
    for (char16_t ch : text) {
        if (ch >= 0x80) return false;
    }
    return true;
}

// A save writes thousands of small object files one after the other on each thread: the buffer
// of the last writer that went is kept for the next, which spares an allocation and the clearing of
// its pages per file.
thread_local std::string tSpareBuffer;

}  // namespace

TFileWriter::TFileWriter(TWritableFile& file, size_t bufferSize) : FFile(file), FCapacity(bufferSize) {
    if (FCapacity == 0) FCapacity = 1;
    // A spare of the right size makes the resize below a no-op; one of another size is dropped by
    // the clear.
    if (tSpareBuffer.size() == FCapacity) FBuffer = std::move(tSpareBuffer);
    tSpareBuffer.clear();
    FBuffer.resize(FCapacity);
}

TFileWriter::~TFileWriter() {
    // Only the default size is kept, one buffer per thread: of two writers alive together, the
    // second to go frees its own.
    if (tSpareBuffer.empty() && FBuffer.size() == kFileStreamBufferSize) tSpareBuffer = std::move(FBuffer);
}

void TFileWriter::Fail(TString message) {
    if (FFailed) return;
    FFailed = true;
    FError = std::move(message);
}

void TFileWriter::Put(const char* data, size_t size) {
    if (FFailed) return;
    if (FClosed) return Fail(TString(kWriteError));
    // With a capacity of 8 and 6 bytes waiting, 3 more flush the 6 and start the buffer anew. A
    // piece of 10 goes directly to the file, after the flush so that the order holds.
    if (FUsed + size > FCapacity) {
        if (!Flush()) return;
        if (size > FCapacity) {
            TString error;
            if (!FFile.Append(std::string_view(data, size), error)) Fail(TString(kWriteError));
            return;
        }
    }
    std::memcpy(FBuffer.data() + FUsed, data, size);
    FUsed += size;
}

void TFileWriter::PutTag(TFileValueTag tag) {
    const char byte = static_cast<char>(tag);
    Put(&byte, 1);
}

template <typename T>
void TFileWriter::PutLittleEndian(T value) {
    using U = std::make_unsigned_t<T>;
    // Unsigned, so that negative values shift in zeros: int16_t -2 is 0xFFFE and is put as FE FF.
    U bits = static_cast<U>(value);
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<char>(bits & 0xFF);
        bits = static_cast<U>(bits >> 8);
    }
    Put(bytes, sizeof(T));
}

// The ranges must match EncodeInteger: 200 is too large for Int8 and becomes an Int16, C8 00 after
// its tag.
void TFileWriter::WriteIntegerSlowly(int32_t value) {
    if (value >= -128 && value <= 127) {
        PutTag(TFileValueTag::ftInt8);
        PutLittleEndian(static_cast<int8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        PutTag(TFileValueTag::ftInt16);
        PutLittleEndian(static_cast<int16_t>(value));
    } else {
        PutTag(TFileValueTag::ftInt32);
        PutLittleEndian(value);
    }
}

void TFileWriter::WriteIntegerSlowly(int64_t value) {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
        WriteIntegerSlowly(static_cast<int32_t>(value));
        return;
    }
    PutTag(TFileValueTag::ftInt64);
    PutLittleEndian(value);
}

void TFileWriter::WriteBoolean(bool value) { PutTag(value ? TFileValueTag::ftTrue : TFileValueTag::ftFalse); }

void TFileWriter::WriteDoubleSlowly(double value) {
    PutTag(TFileValueTag::ftDouble);
    PutLittleEndian(std::bit_cast<uint64_t>(value));
}

void TFileWriter::WriteString(TStringView value) {
    const size_t units = value.size();
    if (units > 0 && IsAscii(value)) {
        // ASCII: the UTF-8 form has as many bytes as the text has units. A short one that fits
        // goes straight into the buffer, as the Strings of a table's records do.
        if (units <= 255 && HasRoom(2 + units)) {
            char* out = FBuffer.data() + FUsed;
            out[0] = static_cast<char>(TFileValueTag::ftString);
            out[1] = static_cast<char>(units);
            for (size_t i = 0; i < units; ++i) out[2 + i] = static_cast<char>(value[i]);
            FUsed += 2 + units;
            return;
        }
        if (units > 255) {
            PutTag(TFileValueTag::ftLString);
            PutLittleEndian(static_cast<uint32_t>(units));
        } else {
            PutTag(TFileValueTag::ftString);
            PutLittleEndian(static_cast<uint8_t>(units));
        }
        std::string bytes(units, '\0');
        for (size_t i = 0; i < units; ++i) bytes[i] = static_cast<char>(value[i]);
        Put(bytes.data(), bytes.size());
        return;
    }
    if (units > 0) {
        const std::string utf8 = StrToUtf8(value);
        // "né" takes 3 bytes against 4 and becomes a UTF8String; "é" alone takes 2 against 2 and
        // stays a WString.
        if (utf8.size() < 2 * units) {
            PutTag(TFileValueTag::ftUtf8String);
            PutLittleEndian(static_cast<uint32_t>(utf8.size()));
            Put(utf8.data(), utf8.size());
            return;
        }
    }
    if (units == 0 && HasRoom(5)) {
        char* out = FBuffer.data() + FUsed;
        out[0] = static_cast<char>(TFileValueTag::ftWString);
        StoreLittleEndian(out + 1, uint32_t{0});
        FUsed += 5;
        return;
    }
    PutTag(TFileValueTag::ftWString);
    // The length counts UTF-16 units, not bytes, unlike that of a UTF8String.
    PutLittleEndian(static_cast<uint32_t>(units));
    std::string bytes(2 * units, '\0');
    for (size_t i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<char>(value[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(value[i] >> 8);
    }
    Put(bytes.data(), bytes.size());
}

bool TFileWriter::Flush() {
    if (FFailed) return false;
    if (FUsed == 0) return true;
    TString error;
    if (!FFile.Append(std::string_view(FBuffer.data(), FUsed), error)) {
        Fail(TString(kWriteError));
        return false;
    }
    // Reset only after success; after a failure FFailed keeps the same bytes from being handed
    // over again.
    FUsed = 0;
    return true;
}

bool TFileWriter::Close(bool sync) {
    // A repeated call leaves the file alone and only answers whether the writer has failed.
    if (FClosed) return !FFailed;
    TString error;
    if (Flush() && sync && !FFile.Sync(error)) Fail(TString(kWriteError));
    FClosed = true;
    if (!FFile.Close(error)) Fail(TString(kWriteError));
    return !FFailed;
}

}  // namespace molvex

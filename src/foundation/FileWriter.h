#pragma once

#include <cstdint>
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
    ~TFileWriter() = default;
    TFileWriter(const TFileWriter&) = delete;
    TFileWriter& operator=(const TFileWriter&) = delete;

    // The smallest of Int8, Int16 and Int32 that holds the value; beyond 32 bits Int64.
    void WriteInteger(int32_t value);
    void WriteInteger(int64_t value);
    void WriteBoolean(bool value);
    void WriteDouble(double value);
    // String or LString for ASCII, UTF8String for mostly Latin text, WString when UTF-8 would
    // not be shorter than UTF-16 (and for the empty text).
    void WriteString(TStringView value);

    bool Flush();
    // Flushes, syncs and closes the file: true only when every value written so far is on disk.
    // The file is closed also after a failure.
    bool Close();

    // Stops the writer with a message of the caller's (the first failure wins).
    void Fail(TString message);
    bool Failed() const { return FFailed; }
    const TString& Error() const { return FError; }

private:
    void Put(const char* data, size_t size);
    void PutTag(TFileValueTag tag);
    template <typename T>
    void PutLittleEndian(T value);

    TWritableFile& FFile;
    size_t FCapacity;
    std::string FBuffer;
    bool FClosed = false;
    bool FFailed = false;
    TString FError;
};

}  // namespace molvex

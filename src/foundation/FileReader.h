#pragma once

#include <cstdint>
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

    // Int8, Int16 or Int32.
    bool ReadInteger(int32_t& value);
    // Int64 or what ReadInteger takes.
    bool ReadInt64(int64_t& value);
    // Double or what ReadInt64 takes.
    bool ReadDouble(double& value);
    bool ReadBoolean(bool& value);
    // String and LString in windows-1252, WString, UTF8String.
    bool ReadString(TString& value);

    // Stops the reader with a message of the caller's (the first failure wins).
    void Fail(TString message);
    bool Failed() const { return FFailed; }
    const TString& Error() const { return FError; }

private:
    bool Fill();
    bool PeekTag(uint8_t& tag);
    bool ReadBytes(char* data, size_t size);
    bool ReadBytes(std::string& data, size_t size);
    template <typename T>
    bool ReadLittleEndian(T& value);
    bool InvalidValue();

    TReadableFile& FFile;
    std::vector<char> FBuffer;
    size_t FPosition = 0;
    size_t FEnd = 0;
    bool FFailed = false;
    TString FError;
};

}  // namespace molvex

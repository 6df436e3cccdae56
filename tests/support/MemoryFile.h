/*
 * Keeps a file's bytes in a string, so that a test can take what was written from Bytes and hand
 * it to a reader without touching the disk.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "foundation/FileSystem.h"

namespace molvex {

// A file held in memory, for what writes through TFileWriter and reads back through TFileReader.
class TMemoryWritableFile : public TWritableFile {
public:
    bool Append(std::string_view data, TString&) override {
        Bytes.append(data);
        return true;
    }
    bool Sync(TString&) override { return true; }
    bool Close(TString&) override { return true; }
    std::string Bytes;
};

class TMemoryReadableFile : public TReadableFile {
public:
    explicit TMemoryReadableFile(std::string bytes) : FBytes(std::move(bytes)) {}
    bool Read(char* buffer, size_t size, size_t& got, TString&) override {
        // FPosition never passes the end, so the subtraction cannot wrap: 5 bytes read 4 at a time
        // give 4, 1, then 0, still with true.
        got = std::min(size, FBytes.size() - FPosition);
        FBytes.copy(buffer, got, FPosition);
        FPosition += got;
        return true;
    }

private:
    std::string FBytes;
    size_t FPosition = 0;
};

}  // namespace molvex

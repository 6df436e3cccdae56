#pragma once

#include <memory>
#include <string>

#include "foundation/FileSystem.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "foundation/UtilEncoding.h"

namespace molvex {

// Writes a text file line by line in one coding, every line ending with CR LF, through the
// process's file system. Writes are buffered; a failure of any of them shows in the answer of
// Close, which also syncs the file, so a file that closed well is on disk.
class TTextWriter {
public:
    TTextWriter() = default;
    // Closes a file still open; use Close to learn whether everything was written.
    ~TTextWriter();
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    // Creates the file, replacing an existing one, and writes the coding's byte order mark first
    // when withBom is set and the coding has one (UTF-8, UTF-16). False when it cannot be created.
    bool Open(const TString& fileName, TTextEncoding encoding, bool withBom);
    bool IsOpen() const { return FFile != nullptr; }

    // False once writing has failed.
    bool WriteLine(TStringView line);
    // Writes what is buffered, syncs and closes the file: true when every byte reached the disk.
    bool Close();
    // The system's message of the first failure of Open, a write or Close.
    const TString& Error() const { return FError; }

private:
    bool Flush();
    void Fail(const TString& error);

    std::unique_ptr<TWritableFile> FFile;
    TEncodingConverterPtr FConverter;
    std::string FBuffer;
    bool FFailed = false;
    TString FError;
};

}  // namespace molvex

#pragma once

#include <string>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "foundation/UtilEncoding.h"

namespace molvex {

// Writes a text file line by line in one coding, every line ending with CR LF. Writes are
// buffered; a failure of any of them shows in the answer of Close.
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
    bool IsOpen() const { return FFile >= 0; }

    // False once writing has failed.
    bool WriteLine(TStringView line);
    // Writes what is buffered and closes the file: true when every byte reached the file.
    bool Close();

private:
    bool Flush();

    int FFile = -1;
    TEncodingConverterPtr FConverter;
    std::string FBuffer;
    bool FFailed = false;
};

}  // namespace molvex

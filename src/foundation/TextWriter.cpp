#include "foundation/TextWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr size_t kBufferSize = 65536;

}  // namespace

TTextWriter::~TTextWriter() { Close(); }

bool TTextWriter::Open(const TString& fileName, TTextEncoding encoding, bool withBom) {
    Close();
    FFailed = false;
    FFile = ::open(StrToUtf8(fileName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FFile < 0) return false;
    FConverter = NewEncodingConverter(encoding);
    if (withBom) FBuffer = EncodeText(TStringView(), encoding, true);
    return true;
}

bool TTextWriter::Flush() {
    size_t done = 0;
    while (!FFailed && done < FBuffer.size()) {
        const ssize_t count = ::write(FFile, FBuffer.data() + done, FBuffer.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            FFailed = true;
            break;
        }
        done += static_cast<size_t>(count);
    }
    FBuffer.clear();
    return !FFailed;
}

bool TTextWriter::WriteLine(TStringView line) {
    if (FFile < 0 || FFailed) return false;
    EncodeAppend(*FConverter, line, false, FBuffer);
    EncodeAppend(*FConverter, u"\r\n", false, FBuffer);
    return FBuffer.size() < kBufferSize || Flush();
}

bool TTextWriter::Close() {
    if (FFile < 0) return false;
    // The flush ends a pending UTF-7 shift sequence or a lone surrogate left at the end.
    EncodeAppend(*FConverter, TStringView(), true, FBuffer);
    bool result = Flush();
    if (::close(FFile) != 0) result = false;
    FFile = -1;
    FConverter.reset();
    FBuffer.clear();
    return result;
}

}  // namespace molvex

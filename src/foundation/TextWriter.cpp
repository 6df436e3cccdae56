/*
 * Encodes lines into a byte buffer and appends it to the file once it holds 64 KB. Open creates
 * the file and the converter, WriteLine fills the buffer, and Close drains it, syncs and closes.
 * The first failure sticks until the next Open, so later lines are refused and Close answers
 * false.
 */
#include "foundation/TextWriter.h"

namespace molvex {

namespace {

constexpr size_t kBufferSize = 65536;

}  // namespace

TTextWriter::~TTextWriter() { Close(); }

void TTextWriter::Fail(const TString& error) {
    // A later failure must not overwrite the reason of the first one.
    if (FFailed) return;
    FFailed = true;
    FError = FileErrorReason(error);
}

bool TTextWriter::Open(const TString& fileName, TTextEncoding encoding, bool withBom) {
    Close();
    FFailed = false;
    FError.clear();
    TString error;
    FFile = FileSystem().NewWritableFile(fileName, error);
    if (!FFile) {
        Fail(error);
        return false;
    }
    FConverter = NewEncodingConverter(encoding);
    if (withBom) FBuffer = EncodeText(TStringView(), encoding, true);
    return true;
}

bool TTextWriter::Flush() {
    if (!FFailed && !FBuffer.empty()) {
        TString error;
        if (!FFile->Append(FBuffer, error)) Fail(error);
    }
    FBuffer.clear();
    return !FFailed;
}

bool TTextWriter::WriteLine(TStringView line) {
    if (!FFile || FFailed) return false;
    EncodeAppend(*FConverter, line, false, FBuffer);
    EncodeAppend(*FConverter, u"\r\n", false, FBuffer);
    return FBuffer.size() < kBufferSize || Flush();
}

bool TTextWriter::Close() {
    if (!FFile) return false;
    // The flush ends a pending UTF-7 shift sequence or a lone surrogate left at the end.
    EncodeAppend(*FConverter, TStringView(), true, FBuffer);
    TString error;
    // A failed flush skips the sync, but the file is closed regardless.
    if (Flush() && !FFile->Sync(error)) Fail(error);
    if (!FFile->Close(error)) Fail(error);
    FFile.reset();
    FConverter.reset();
    FBuffer.clear();
    return !FFailed;
}

}  // namespace molvex

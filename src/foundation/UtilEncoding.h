#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// The coding a byte order mark at the start of bytes announces (UTF-8, UTF-16 LE or BE), with the
// mark's length; no value and a length of 0 when bytes start with none.
std::optional<TTextEncoding> EncodingFromBom(std::string_view bytes, size_t& bomLength);

// The coding words of the text import and export options, in any case and with blanks around:
// ANSI, ASCII, BIGENDIANUNICODE, UNICODE/UTF16/UTF-16, UTF7/UTF-7, UTF8/UTF-8. AUTOMATIC names no
// coding and is left to the caller.
bool EncodingFromName(TStringView name, TTextEncoding& encoding);

// Whole texts. Invalid input becomes U+FFFD; a character the coding cannot hold becomes "?" in
// the single-byte codings. A byte order mark of the coding at the start of bytes is skipped.
TString DecodeText(std::string_view bytes, TTextEncoding encoding);
std::string EncodeText(TStringView text, TTextEncoding encoding, bool withBom);

// Conversion in pieces, for files read or written block by block: the converter keeps a sequence
// split between two pieces (and the shift state of UTF-7) until the next piece or the flush.
struct TEncodingConverter;
struct TEncodingConverterFree {
    void operator()(TEncodingConverter* converter) const noexcept;
};
using TEncodingConverterPtr = std::unique_ptr<TEncodingConverter, TEncodingConverterFree>;

TEncodingConverterPtr NewEncodingConverter(TTextEncoding encoding);
// Append the conversion of one piece; flush ends the stream (an incomplete sequence left over
// becomes U+FFFD or the substitute).
void DecodeAppend(TEncodingConverter& converter, std::string_view bytes, bool flush, TString& text);
void EncodeAppend(TEncodingConverter& converter, TStringView text, bool flush, std::string& bytes);

}  // namespace molvex

#include "foundation/UtilEncoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "foundation/UtilString.h"

namespace molvex {

struct TEncodingConverter {
    UConverter* Converter = nullptr;
    // A coding in which ASCII characters are their own bytes, so runs of them need no converter.
    bool AsciiRuns = false;
    ~TEncodingConverter() {
        if (Converter != nullptr) ucnv_close(Converter);
    }
};

void TEncodingConverterFree::operator()(TEncodingConverter* converter) const noexcept {
    std::default_delete<TEncodingConverter>()(converter);
}

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16LE = "\xFF\xFE";
constexpr std::string_view kBomUtf16BE = "\xFE\xFF";

const char* ConverterName(TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::teAnsi:
            return "windows-1252";
        case TTextEncoding::teAscii:
            return "US-ASCII";
        case TTextEncoding::teUtf7:
            return "UTF-7";
        case TTextEncoding::teUtf8:
            return "UTF-8";
        case TTextEncoding::teUtf16LE:
            return "UTF-16LE";
        case TTextEncoding::teUtf16BE:
            return "UTF-16BE";
    }
    return "windows-1252";
}

std::string_view BomOf(TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::teUtf8:
            return kBomUtf8;
        case TTextEncoding::teUtf16LE:
            return kBomUtf16LE;
        case TTextEncoding::teUtf16BE:
            return kBomUtf16BE;
        default:
            return {};
    }
}

}  // namespace

std::optional<TTextEncoding> EncodingFromBom(std::string_view bytes, size_t& bomLength) {
    for (TTextEncoding encoding : {TTextEncoding::teUtf8, TTextEncoding::teUtf16LE, TTextEncoding::teUtf16BE}) {
        std::string_view bom = BomOf(encoding);
        if (bytes.starts_with(bom)) {
            bomLength = bom.size();
            return encoding;
        }
    }
    bomLength = 0;
    return std::nullopt;
}

bool EncodingFromName(TStringView name, TTextEncoding& encoding) {
    struct TWord {
        std::u16string_view Word;
        TTextEncoding Encoding;
    };
    static constexpr std::array<TWord, 10> kWords = {{
        {u"ANSI", TTextEncoding::teAnsi},
        {u"ASCII", TTextEncoding::teAscii},
        {u"BIGENDIANUNICODE", TTextEncoding::teUtf16BE},
        {u"UNICODE", TTextEncoding::teUtf16LE},
        {u"UTF16", TTextEncoding::teUtf16LE},
        {u"UTF-16", TTextEncoding::teUtf16LE},
        {u"UTF7", TTextEncoding::teUtf7},
        {u"UTF-7", TTextEncoding::teUtf7},
        {u"UTF8", TTextEncoding::teUtf8},
        {u"UTF-8", TTextEncoding::teUtf8},
    }};
    const TString key = StrUpperTrim(name);
    for (const TWord& word : kWords) {
        if (key == word.Word) {
            encoding = word.Encoding;
            return true;
        }
    }
    return false;
}

TEncodingConverterPtr NewEncodingConverter(TTextEncoding encoding) {
    TEncodingConverterPtr result(std::make_unique<TEncodingConverter>().release());
    UErrorCode error = U_ZERO_ERROR;
    result->Converter = ucnv_open(ConverterName(encoding), &error);
    if (U_FAILURE(error) || result->Converter == nullptr) {
        // The converters are part of ICU's built-in data; without them nothing can be read or written.
        throw std::runtime_error(std::string("Cannot open the text converter ") + ConverterName(encoding) + ": " +
                                 u_errorName(error));
    }
    result->AsciiRuns =
        encoding == TTextEncoding::teUtf8 || encoding == TTextEncoding::teAnsi || encoding == TTextEncoding::teAscii;
    if (encoding == TTextEncoding::teAnsi || encoding == TTextEncoding::teAscii) {
        // ICU's substitute for these is the control character SUB; a text file shows "?" instead,
        // as other programs writing these codings do.
        error = U_ZERO_ERROR;
        ucnv_setSubstChars(result->Converter, "?", 1, &error);
    }
    return result;
}

namespace {

void ConvertToUnicode(TEncodingConverter& converter, std::string_view bytes, bool flush, TString& text) {
    const char* source = bytes.data();
    const char* const sourceLimit = source + bytes.size();
    size_t used = text.size();
    for (;;) {
        // Every coding here gives at most one code unit per byte, so one round is the rule; the
        // margin covers a sequence held over from the previous piece.
        text.resize(used + static_cast<size_t>(sourceLimit - source) + 16);
        UChar* target = text.data() + used;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter.Converter, &target, text.data() + text.size(), &source, sourceLimit, nullptr, flush,
                       &error);
        used = static_cast<size_t>(target - text.data());
        if (error != U_BUFFER_OVERFLOW_ERROR) break;
    }
    text.resize(used);
}

void ConvertFromUnicode(TEncodingConverter& converter, TStringView text, bool flush, std::string& bytes) {
    const UChar* source = text.data();
    const UChar* const sourceLimit = source + text.size();
    size_t used = bytes.size();
    const size_t maxCharSize = static_cast<size_t>(ucnv_getMaxCharSize(converter.Converter));
    for (;;) {
        bytes.resize(used + static_cast<size_t>(sourceLimit - source) * maxCharSize + 16);
        char* target = bytes.data() + used;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.Converter, &target, bytes.data() + bytes.size(), &source, sourceLimit, nullptr,
                         flush, &error);
        used = static_cast<size_t>(target - bytes.data());
        if (error != U_BUFFER_OVERFLOW_ERROR) break;
    }
    bytes.resize(used);
}

}  // namespace

namespace {

// The length of the run of ASCII bytes bytes starts with. Eight bytes at a time while none of them
// has its top bit set: a file's blocks are mostly one long run.
size_t AsciiRun(std::string_view bytes) {
    constexpr uint64_t kTops = 0x8080808080808080ull;
    size_t run = 0;
    for (uint64_t word; run + 8 <= bytes.size(); run += 8) {
        std::memcpy(&word, bytes.data() + run, sizeof word);
        if ((word & kTops) != 0) break;
    }
    while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
    return run;
}

}  // namespace

// Text files are mostly ASCII, which the codings of AsciiRuns share: a run of it is copied here,
// and the converter sees the rest, a run at a time. A character after a run cannot continue a
// sequence of it, so the converter holds nothing back at a run's end unless the piece ends there;
// while it holds something back, the next byte goes to it as well.
void DecodeAppend(TEncodingConverter& converter, std::string_view bytes, bool flush, TString& text) {
    if (!converter.AsciiRuns) return ConvertToUnicode(converter, bytes, flush, text);
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    while (!bytes.empty()) {
        UErrorCode error = U_ZERO_ERROR;
        if (ascii(bytes.front()) && ucnv_toUCountPending(converter.Converter, &error) == 0) {
            const size_t run = AsciiRun(bytes);
            const size_t used = text.size();
            text.resize(used + run);
            // Through plain pointers, a loop the compiler widens many bytes at a time.
            const unsigned char* from = reinterpret_cast<const unsigned char*>(bytes.data());
            char16_t* to = text.data() + used;
            for (size_t i = 0; i < run; ++i) to[i] = from[i];
            bytes.remove_prefix(run);
            continue;
        }
        const size_t run = static_cast<size_t>(std::find_if(bytes.begin() + 1, bytes.end(), ascii) - bytes.begin());
        ConvertToUnicode(converter, bytes.substr(0, run), flush && run == bytes.size(), text);
        bytes.remove_prefix(run);
        if (bytes.empty()) return;
    }
    if (flush) ConvertToUnicode(converter, bytes, true, text);
}

void EncodeAppend(TEncodingConverter& converter, TStringView text, bool flush, std::string& bytes) {
    if (!converter.AsciiRuns) return ConvertFromUnicode(converter, text, flush, bytes);
    const auto ascii = [](char16_t c) { return c < 0x80; };
    while (!text.empty()) {
        UErrorCode error = U_ZERO_ERROR;
        if (ascii(text.front()) && ucnv_fromUCountPending(converter.Converter, &error) == 0) {
            const size_t run = static_cast<size_t>(std::find_if_not(text.begin(), text.end(), ascii) - text.begin());
            const size_t used = bytes.size();
            bytes.resize(used + run);
            for (size_t i = 0; i < run; ++i) bytes[used + i] = static_cast<char>(text[i]);
            text.remove_prefix(run);
            continue;
        }
        const size_t run = static_cast<size_t>(std::find_if(text.begin() + 1, text.end(), ascii) - text.begin());
        ConvertFromUnicode(converter, text.substr(0, run), flush && run == text.size(), bytes);
        text.remove_prefix(run);
        if (text.empty()) return;
    }
    if (flush) ConvertFromUnicode(converter, text, true, bytes);
}

TString DecodeText(std::string_view bytes, TTextEncoding encoding) {
    if (bytes.starts_with(BomOf(encoding))) bytes.remove_prefix(BomOf(encoding).size());
    TString text;
    DecodeAppend(*NewEncodingConverter(encoding), bytes, true, text);
    return text;
}

std::string EncodeText(TStringView text, TTextEncoding encoding, bool withBom) {
    std::string bytes;
    if (withBom) bytes = BomOf(encoding);
    EncodeAppend(*NewEncodingConverter(encoding), text, true, bytes);
    return bytes;
}

}  // namespace molvex

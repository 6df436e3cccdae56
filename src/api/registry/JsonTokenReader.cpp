#include "api/registry/JsonTokenReader.h"

#include <algorithm>
#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "foundation/UtilString.h"

namespace molvex {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// An integer literal too large for 64 bits reaches the handler as a double; its digits are kept
// so that the parameter line carries the number that was sent.
bool IsIntegerLiteral(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Line and position (both from 1, positions in UTF-16 units) of a byte offset.
TString ErrorPlace(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    const size_t position = Utf8ToStr(text.substr(lineStart, offset - lineStart)).size() + 1;
    return u" at line " + IntToStr(static_cast<int64_t>(line)) + u", position " +
           IntToStr(static_cast<int64_t>(position));
}

}  // namespace

// The Boost.JSON handler: keeps the nesting depth and hands names and scalars to the reader.
class TJsonTokenHandler {
public:
    static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();

    explicit TJsonTokenHandler(TJsonTokenReader& reader) : FReader(reader) {}

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return Enter(); }
    bool on_array_end(std::size_t size, error_code& ec) {
        Leave();
        FReader.OnArrayEnd(FDepth, size);
        return Going(ec);
    }
    bool on_object_begin(error_code&) { return Enter(); }
    bool on_object_end(std::size_t, error_code&) { return Leave(); }
    bool on_string_part(string_view s, std::size_t, error_code&) { return Append(s, false); }
    bool on_string(string_view s, std::size_t, error_code& ec) {
        Append(s, false);
        TJsonTokenReader::TScalar scalar;
        if (FKeep) scalar.Text = Utf8ToStr(Utf8Head(FText, FLimit));
        scalar.Value = scalar.Text;
        EndToken();
        FReader.OnValue(scalar);
        return Going(ec);
    }
    bool on_key_part(string_view s, std::size_t, error_code&) { return Append(s, true); }
    bool on_key(string_view s, std::size_t, error_code& ec) {
        Append(s, true);
        const TString name = FKeep ? Utf8ToStr(Utf8Head(FText, FLimit)) : TString();
        EndToken();
        FReader.OnProperty(FDepth, name);
        return Going(ec);
    }
    bool on_number_part(string_view s, error_code&) { return Append(s, false); }
    bool on_int64(int64_t i, string_view, error_code& ec) {
        const bool keep = StartToken(false);
        EndToken();
        return Scalar(i, keep ? IntToStr(i) : TString(), ec);
    }
    bool on_uint64(uint64_t u, string_view, error_code& ec) {
        const bool keep = StartToken(false);
        EndToken();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return Scalar(static_cast<int64_t>(u), keep ? IntToStr(static_cast<int64_t>(u)) : TString(), ec);
        return Scalar(static_cast<double>(u), keep ? Utf8ToStr(std::to_string(u)) : TString(), ec);
    }
    bool on_double(double d, string_view s, error_code& ec) {
        Append(s, false);
        // The parser's own reading of a fraction may miss the nearest Double by a unit in the last
        // place, so the literal is read again exactly. One beyond the largest Double keeps its
        // digits, for the parameter's reader to refuse as they were sent; one below the smallest
        // is the parser's 0.
        TString text;
        if (FKeep) {
            double exact = 0;
            const bool whole = FLimit == TJsonTokenReader::kAllText || FText.size() <= FLimit;
            if (IsIntegerLiteral(FText)) {
                text = Utf8ToStr(Utf8Head(FText, FLimit));
            } else if (whole && std::from_chars(FText.data(), FText.data() + FText.size(), exact).ec == std::errc()) {
                d = exact;
                text = FloatToStr(d);
            } else {
                text = std::isfinite(d) ? FloatToStr(d) : Utf8ToStr(Utf8Head(FText, FLimit));
            }
        }
        EndToken();
        return Scalar(d, text, ec);
    }
    bool on_bool(bool b, error_code& ec) {
        const bool keep = StartToken(false);
        EndToken();
        return Scalar(b, keep ? StrBool(b) : TString(), ec);
    }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    bool Enter() {
        ++FDepth;
        return true;
    }
    bool Leave() {
        --FDepth;
        return true;
    }
    // The first part of a string, name or number decides how much of its text is kept.
    bool StartToken(bool name) {
        if (!FInToken) {
            FInToken = true;
            FLimit = FReader.TextBytes(FDepth, name);
            FKeep = FLimit > 0;
        }
        return FKeep;
    }
    void EndToken() {
        FText.clear();
        FInToken = false;
    }
    // One byte beyond a limit is kept, so that the cut can tell where the last character ends.
    bool Append(string_view s, bool name) {
        if (!StartToken(name)) return true;
        if (FLimit == TJsonTokenReader::kAllText)
            FText.append(s.data(), s.size());
        else if (FText.size() <= FLimit)
            FText.append(s.data(), std::min(s.size(), FLimit + 1 - FText.size()));
        return true;
    }
    bool Scalar(TJsonVariant value, TString text, error_code& ec) {
        FReader.OnValue(TJsonTokenReader::TScalar{std::move(value), std::move(text)});
        return Going(ec);
    }
    // False, which ends the parse, once the reader has stopped.
    bool Going(error_code& ec) {
        if (!FReader.FStopped) return true;
        ec = boost::json::error::exception;
        return false;
    }

    TJsonTokenReader& FReader;
    size_t FDepth = 0;
    // The parts of the string, key or number being read, in UTF-8, when the reader keeps its text.
    std::string FText;
    bool FInToken = false;
    bool FKeep = true;
    size_t FLimit = TJsonTokenReader::kAllText;
};

bool TJsonTokenReader::Read(std::string_view text, TString& error) {
    error.clear();
    FStopped = false;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
    boost::json::parse_options options;
    options.allow_comments = true;
    // The body is read as sent; a broken sequence becomes U+FFFD where the text is taken.
    options.allow_invalid_utf8 = true;
    // The parser keeps its own stack, so a deep body costs memory, not the thread's stack.
    options.max_depth = 1000;
    boost::json::basic_parser<TJsonTokenHandler> parser(options, *this);
    error_code ec;
    size_t consumed = 0;
    try {
        consumed = parser.write_some(false, text.data(), text.size(), ec);
    } catch (const std::exception& e) {
        error = Utf8ToStr(e.what());
        return false;
    }
    if (FStopped) return false;
    // The parser stops after the first value and the white space and comments behind it.
    if (!ec && consumed < text.size()) ec = boost::json::error::extra_data;
    if (!ec) return true;
    error = Utf8ToStr(ec.message()) + ErrorPlace(text, consumed);
    return false;
}

}  // namespace molvex

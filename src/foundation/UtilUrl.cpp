/*
 * Turns the percent-encoded text of a URL into bytes in one pass, reading both digits through
 * HexDigitValue.
 */
#include "foundation/UtilUrl.h"

namespace molvex {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound asks for two characters after the "%": in "%41", 0 + 2 < 3 holds, and 4 * 16 +
        // 1 gives byte 65.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexDigitValue(text[i + 1]), low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(plusIsSpace && text[i] == '+' ? ' ' : text[i]);
    }
    return bytes;
}

}  // namespace molvex

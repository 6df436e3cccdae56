#include "model/tables/write/RecordLines.h"

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// ParseTrimBracket without the copy.
TStringView TrimBracket(TStringView text) {
    TStringView trimmed = StrTrimView(text);
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']')
        trimmed = StrTrimView(trimmed.substr(1, trimmed.size() - 2));
    return trimmed;
}

// Whether the entry holds more than blanks, ".", "[" and "]"; most entries tell at once.
bool Meaningful(TStringView entry) {
    for (char16_t c : entry)
        if (c != u' ' && c != u'.' && c != u'[' && c != u']') return true;
    return false;
}

}  // namespace

void TRecordLines::Clear() {
    FParts.clear();
    FEntryEnds.clear();
    FLineEnds.clear();
}

void TRecordLines::Add(TStringView text) {
    // Splitting at "," and then at "." gives the same parts as one pass splitting at both: an
    // entry starts outside brackets, so the second split sees the brackets as the first did.
    // Inside brackets only "]" counts, and an open bracket runs to the end of the line.
    const size_t size = text.size();
    size_t index = 0;
    size_t partStart = 0;
    size_t entryStart = 0;
    size_t entryParts = FParts.size();
    for (;;) {
        while (index < size) {
            const char16_t c = text[index];
            if (c == u',' || c == u'.') break;
            ++index;
            if (c != u'[') continue;
            while (index < size && text[index] != u']') ++index;
            if (index < size) ++index;
        }
        FParts.push_back(TrimBracket(text.substr(partStart, index - partStart)));
        const bool end = index == size;
        if (end || text[index] == u',') {
            if (Meaningful(text.substr(entryStart, index - entryStart)))
                FEntryEnds.push_back(static_cast<uint32_t>(FParts.size()));
            else
                FParts.resize(entryParts);
            entryParts = FParts.size();
            entryStart = index + 1;
        }
        if (end) break;
        partStart = ++index;
    }
    FLineEnds.push_back(static_cast<uint32_t>(FEntryEnds.size()));
}

}  // namespace molvex

/*
 * Cuts the text of a stored command into calls, and a call into its lines. CommandSplitList joins
 * its lines and leaves the cutting to CommandSplitText, which expands the markers before it looks
 * for line ends and gathers lines into a block until a separator or the end of the text closes it.
 * CommandCallLines takes such a block apart again.
 */
#include "model/commands/UtilCommandText.h"

#include "foundation/UtilString.h"

namespace molvex {

namespace {

// Takes in tabs and all control characters below the space, but not the no-break space.
bool IsBlank(char16_t c) { return c <= u' '; }

bool IsBlankLine(TStringView line) {
    for (char16_t c : line)
        if (!IsBlank(c)) return false;
    return true;
}

// Two or more '-' and nothing else once the blanks around them are gone.
bool IsSeparator(TStringView line) {
    size_t first = 0, last = line.size();
    while (first < last && IsBlank(line[first])) ++first;
    while (last > first && IsBlank(line[last - 1])) --last;
    // A single '-' is an ordinary line. For two blanks, three '-' and a blank, first is 2 and last
    // is 5, so the length is 3 and the line separates.
    if (last - first < 2) return false;
    for (size_t i = first; i < last; ++i)
        if (line[i] != u'-') return false;
    return true;
}

}  // namespace

TString CommandExpandMarkers(TStringView text) {
    // Most texts hold no marker at all: then nothing is copied four times over.
    if (text.find(u'<') == TStringView::npos) return TString(text);
    // A '<' that begins none of the markers stays in the text.
    TString result = StrReplaceAllText(text, u"<CRLF>", u"\r\n");
    result = StrReplaceAllText(result, u"<NewLine>", u"\r\n");
    result = StrReplaceAllText(result, u"<NL>", u"\r\n");
    return StrReplaceAllText(result, u"<Tab>", u"\t");
}

void CommandSplitList(const TStringList& lines, TListCommandArray& calls) {
    size_t size = 0;
    // The 2 is for the CR LF added to each line: lines of 3 and 5 characters reserve 12.
    for (const TString& line : lines) size += line.size() + 2;
    TString joined;
    joined.reserve(size);
    for (const TString& line : lines) joined.append(line).append(u"\r\n");
    CommandSplitText(joined, calls);
}

void CommandSplitText(TStringView raw, TListCommandArray& calls) {
    calls.clear();
    // A text without a marker is cut as it stands, not copied first.
    TString expanded;
    if (raw.find(u'<') != TStringView::npos) expanded = CommandExpandMarkers(raw);

    TListCommand block;
    bool blockEmpty = true;
    // Does nothing for an empty block, so separators at the start or in a row make no call. The
    // moved block is replaced by a new one before it is filled again.
    const auto close = [&] {
        if (!blockEmpty) {
            calls.push_back(std::move(block));
            block = TListCommand();
        }
        blockEmpty = true;
    };
    // The view may point into expanded, which must therefore live until the loop is done.
    const TStringView text = raw.find(u'<') != TStringView::npos ? TStringView(expanded) : raw;
    int32_t row = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        // CR LF counts as one break: with a one-letter first line, next is 3 after CR LF and 2
        // after a lone CR or LF.
        const size_t next = end == TStringView::npos
                                ? text.size()
                                : end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        if (end == TStringView::npos) end = text.size();
        const TStringView line = text.substr(start, end - start);
        start = next;
        // Blank lines and separators count too. For the lines A, --, a blank one and B, the second
        // call has Row 4.
        ++row;
        if (IsBlankLine(line)) continue;
        if (IsSeparator(line)) {
            close();
            continue;
        }
        if (blockEmpty) block.Row = row;
        blockEmpty = false;
        block.Text.append(line).append(u"\r\n");
    }
    // The last call needs no separator after it.
    close();
}

void CommandCallLines(TStringView text, TStringList& lines) {
    // The lines of the last call hold their memory for the lines of this one.
    size_t count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == TStringView::npos) end = text.size();
        const TStringView line = text.substr(start, end - start);
        if (count < lines.size())
            lines[count].assign(line);
        else
            lines.emplace_back(line);
        ++count;
        // A break at the very end of the text adds no empty line, as start then equals the size.
        start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    // Drops lines left from a longer call: 3 lines after a call of 5 leave 3.
    lines.resize(count);
}

}  // namespace molvex
